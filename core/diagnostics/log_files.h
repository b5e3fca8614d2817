#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace orvelle::logger {

// The rotating log files of one folder. Owned by the log writer's thread alone.
class LogFiles {
public:
    static constexpr qint64 kMaxFileSize = 5'242'880;
    static constexpr int kMaxFiles = 5;

    enum class OpenResult { opened, notADirectory, cannotCreate };

    OpenResult open(const QString& folder);
    // Forgets the folder: nothing is written until the next open.
    void close();
    bool isOpen() const { return current_.has_value(); }
    QString currentPath() const;

    // Appends one encoded line to the current file and rotates when it has grown past the limit.
    // A failed write is dropped: logging never fails its caller.
    void write(const QByteArray& line);

    // The sequence number of a log file's name, or nothing when the name is not a log file's.
    static std::optional<qint64> sequenceNumber(const QString& fileName);
    static QString fileName(qint64 number);

private:
    void chooseOutputFile();
    QString pathOf(qint64 number) const;

    QString folder_;
    std::map<qint64, QString> files_;  // sequence number -> file name
    std::optional<qint64> current_;
    qint64 currentSize_ = 0;
};

}  // namespace orvelle::logger
