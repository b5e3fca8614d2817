#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <vector>

namespace orvelle::reporting {

// Envelopes on disk that have not reached the endpoint yet. Every envelope is written here
// before it is sent and removed once the endpoint has answered for good, so a failed send,
// a rate limit or the end of the process loses nothing; the next start sends what is left.
class Outbox {
public:
    struct Entry {
        QString path;
        QString eventId;
        QDateTime storedAt;
    };

    Outbox(QString folder, int maxCount, std::chrono::hours maxAge);

    const QString& folder() const { return folder_; }

    // Stores one envelope; an empty path when the folder cannot be written.
    QString store(const QString& eventId, const QByteArray& envelope, const QDateTime& now);

    // The stored envelopes, oldest first, after the ones over age or count are removed.
    std::vector<Entry> pruneAndList(const QDateTime& now);

    static QByteArray read(const QString& path);
    static void remove(const QString& path);

private:
    QString folder_;
    int maxCount_;
    std::chrono::hours maxAge_;
};

}  // namespace orvelle::reporting
