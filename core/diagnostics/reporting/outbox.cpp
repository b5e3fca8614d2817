#include "outbox.h"

#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace orvelle::reporting {
namespace {

// "<milliseconds since the epoch>-<event id>.envelope": the name sorts by age and names the event.
const QRegularExpression& namePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{13,})-([0-9a-f]{32})\\.envelope$"));
    return pattern;
}

}  // namespace

Outbox::Outbox(QString folder, int maxCount, std::chrono::hours maxAge)
    : folder_(std::move(folder)), maxCount_(maxCount), maxAge_(maxAge)
{
}

QString Outbox::store(const QString& eventId, const QByteArray& envelope, const QDateTime& now)
{
    if (folder_.isEmpty() || !platform::private_files::ensureFolder(folder_))
        return {};
    const QString path = folder_ + QLatin1Char('/') + QString::number(now.toMSecsSinceEpoch()).rightJustified(13, '0') +
                         QLatin1Char('-') + eventId + QStringLiteral(".envelope");
    // Written whole or not at all: a half envelope would be rejected and then dropped. The new
    // file is made the user's alone before the report is in it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(envelope) != envelope.size() || !file.commit())
        return {};
    return path;
}

std::vector<Outbox::Entry> Outbox::pruneAndList(const QDateTime& now)
{
    std::vector<Entry> entries;
    if (folder_.isEmpty())
        return entries;
    // Earlier versions left the outbox readable by everyone.
    platform::private_files::tightenFolder(folder_);
    const QDir dir(folder_);
    const qint64 oldest =
        now.toMSecsSinceEpoch() - std::chrono::duration_cast<std::chrono::milliseconds>(maxAge_).count();
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const auto match = namePattern().match(name);
        if (!match.hasMatch())
            continue;
        const qint64 stored = match.captured(1).toLongLong();
        if (stored < oldest) {
            remove(dir.filePath(name));
            continue;
        }
        platform::private_files::tightenFile(dir.filePath(name));
        entries.push_back({dir.filePath(name), match.captured(2), QDateTime::fromMSecsSinceEpoch(stored, Qt::UTC)});
    }
    // Over the count, the oldest go first: the newest reports say most about the present state.
    const auto excess = static_cast<std::ptrdiff_t>(entries.size()) - maxCount_;
    if (excess > 0) {
        for (auto it = entries.begin(); it != entries.begin() + excess; ++it) remove(it->path);
        entries.erase(entries.begin(), entries.begin() + excess);
    }
    return entries;
}

QByteArray Outbox::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Outbox::remove(const QString& path)
{
    QFile::remove(path);
}

}  // namespace orvelle::reporting
