#include "envelope.h"

#include "platform/private_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace orvelle::reporting {
namespace {

QString hexAddress(std::uintptr_t address)
{
    return QStringLiteral("0x") + QString::number(static_cast<qulonglong>(address), 16);
}

class HomeScrubber {
public:
    explicit HomeScrubber(QString homeFolder)
    {
        while (homeFolder.endsWith(QLatin1Char('/'))) homeFolder.chop(1);
        if (!homeFolder.isEmpty())
            prefix_ = homeFolder + QLatin1Char('/');
        prefixBytes_ = prefix_.toUtf8();
    }

    QString operator()(QString text) const
    {
        if (!prefix_.isEmpty())
            text.replace(prefix_, QStringLiteral("~/"));
        return text;
    }

    // The same for a file's bytes, the log's UTF-8 lines: replaced as bytes, so that whatever
    // else the file holds arrives as it was.
    QByteArray operator()(QByteArray bytes) const
    {
        if (!prefixBytes_.isEmpty())
            bytes.replace(prefixBytes_, QByteArrayLiteral("~/"));
        return bytes;
    }

private:
    QString prefix_;
    QByteArray prefixBytes_;
};

// Frames oldest first, as the endpoint expects; the loaded images go to debug_meta so that
// addresses without a symbol name can be resolved later.
QJsonObject stackTraceJson(const StackTrace& trace, const HomeScrubber& scrub, QMap<QString, std::uintptr_t>& images)
{
    QJsonArray frames;
    const auto& captured = trace.frames();
    for (auto it = captured.rbegin(); it != captured.rend(); ++it) {
        QJsonObject frame;
        frame[QStringLiteral("instruction_addr")] = hexAddress(it->address);
        if (!it->function.isEmpty())
            frame[QStringLiteral("function")] = it->function;
        if (!it->image.isEmpty()) {
            const QString image = scrub(it->image);
            frame[QStringLiteral("package")] = image;
            frame[QStringLiteral("image_addr")] = hexAddress(it->imageBase);
            images.insert(image, it->imageBase);
        }
        frames.append(frame);
    }
    return QJsonObject{{QStringLiteral("frames"), frames}};
}

}  // namespace

QString levelName(Level level)
{
    switch (level) {
        case Level::debug:
            return QStringLiteral("debug");
        case Level::info:
            return QStringLiteral("info");
        case Level::warning:
            return QStringLiteral("warning");
        case Level::error:
            return QStringLiteral("error");
        case Level::fatal:
            return QStringLiteral("fatal");
    }
    return QStringLiteral("error");
}

std::optional<Dsn> Dsn::parse(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty() || url.userName().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    static const QRegularExpression projectPattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    Dsn dsn;
    dsn.projectId = path.mid(slash + 1);
    if (!projectPattern.match(dsn.projectId).hasMatch())
        return std::nullopt;
    dsn.publicKey = url.userName();
    QUrl endpoint;
    endpoint.setScheme(url.scheme());
    endpoint.setHost(url.host());
    endpoint.setPort(url.port());
    endpoint.setPath(path.left(slash) + QStringLiteral("/api/") + dsn.projectId + QStringLiteral("/envelope/"));
    dsn.envelopeUrl = endpoint;
    return dsn;
}

bool isConfidentialEndpoint(const QUrl& endpoint)
{
    if (endpoint.scheme() == QLatin1String("https"))
        return true;
    if (endpoint.scheme() != QLatin1String("http"))
        return false;
    // QUrl writes every form of an IPv4 address (127.1, 0x7f.0.0.1) as four decimal numbers and
    // an IPv6 one in its shortest form, in lower case.
    const QString host = endpoint.host();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    return parts.size() == 4 && parts.first() == QLatin1String("127") &&
           std::all_of(parts.begin(), parts.end(), [](const QString& part) {
               return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
           });
}

QByteArray authHeader(const Dsn& dsn, const QString& clientName)
{
    return QStringLiteral("Sentry sentry_version=7, sentry_client=%1, sentry_key=%2")
        .arg(clientName, dsn.publicKey)
        .toUtf8();
}

QByteArray eventPayload(const Event& event, const QString& homeFolder)
{
    const HomeScrubber scrub(homeFolder);
    QMap<QString, std::uintptr_t> images;

    QJsonObject json;
    json[QStringLiteral("event_id")] = event.eventId;
    json[QStringLiteral("timestamp")] = event.timestamp.toUTC().toString(Qt::ISODateWithMs);
    json[QStringLiteral("platform")] = QStringLiteral("native");
    json[QStringLiteral("level")] = levelName(event.level);
    json[QStringLiteral("release")] = event.release;
    json[QStringLiteral("environment")] = event.environment;
    json[QStringLiteral("sdk")] = QJsonObject{{QStringLiteral("name"), QStringLiteral("orvelle.reporting")},
                                              {QStringLiteral("version"), QStringLiteral("1")}};
    if (event.message)
        json[QStringLiteral("message")] = QJsonObject{{QStringLiteral("formatted"), *event.message}};
    if (event.exception) {
        const ExceptionRecord& error = *event.exception;
        QJsonObject value{{QStringLiteral("type"), error.type},
                          {QStringLiteral("value"), scrub(error.value)},
                          {QStringLiteral("stacktrace"), stackTraceJson(error.stackTrace, scrub, images)}};
        QJsonObject mechanism{
            {QStringLiteral("type"), error.mechanism.isEmpty() ? QStringLiteral("generic") : error.mechanism},
            {QStringLiteral("handled"), error.handled}};
        value[QStringLiteral("mechanism")] = mechanism;
        json[QStringLiteral("exception")] = QJsonObject{{QStringLiteral("values"), QJsonArray{value}}};
    }
    if (event.threadStack && !event.threadStack->empty()) {
        QJsonObject thread{{QStringLiteral("current"), true},
                           {QStringLiteral("crashed"), false},
                           {QStringLiteral("stacktrace"), stackTraceJson(*event.threadStack, scrub, images)}};
        json[QStringLiteral("threads")] = QJsonObject{{QStringLiteral("values"), QJsonArray{thread}}};
    }
    if (event.user) {
        QJsonObject user;
        if (event.user->id)
            user[QStringLiteral("id")] = *event.user->id;
        json[QStringLiteral("user")] = user;
    }
    QJsonObject os{{QStringLiteral("type"), QStringLiteral("os")}, {QStringLiteral("name"), event.os.name}};
    if (!event.os.version.isEmpty())
        os[QStringLiteral("version")] = event.os.version;
    if (!event.os.kernelVersion.isEmpty())
        os[QStringLiteral("kernel_version")] = event.os.kernelVersion;
    if (!event.os.description.isEmpty())
        os[QStringLiteral("raw_description")] = event.os.description;
    json[QStringLiteral("contexts")] = QJsonObject{{QStringLiteral("os"), os}};
    if (!images.isEmpty()) {
#if defined(Q_OS_MACOS)
        const QString imageType = QStringLiteral("macho");
#else
        const QString imageType = QStringLiteral("elf");
#endif
        QJsonArray list;
        for (auto it = images.cbegin(); it != images.cend(); ++it)
            list.append(QJsonObject{{QStringLiteral("type"), imageType},
                                    {QStringLiteral("code_file"), it.key()},
                                    {QStringLiteral("image_addr"), hexAddress(it.value())}});
        json[QStringLiteral("debug_meta")] = QJsonObject{{QStringLiteral("images"), list}};
    }
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

BuiltEnvelope buildEnvelope(const Event& event, const QList<Attachment>& attachments, const QString& homeFolder,
                            const QDateTime& sentAt)
{
    BuiltEnvelope built;
    QByteArray& out = built.bytes;
    const QJsonObject header{{QStringLiteral("event_id"), event.eventId},
                             {QStringLiteral("sent_at"), sentAt.toUTC().toString(Qt::ISODateWithMs)}};
    out += QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';

    const QByteArray payload = eventPayload(event, homeFolder);
    const QJsonObject itemHeader{{QStringLiteral("type"), QStringLiteral("event")},
                                 {QStringLiteral("length"), payload.size()},
                                 {QStringLiteral("content_type"), QStringLiteral("application/json")}};
    out += QJsonDocument(itemHeader).toJson(QJsonDocument::Compact) + '\n' + payload + '\n';

    const HomeScrubber scrub(homeFolder);
    for (const Attachment& attachment : attachments) {
        // Only a regular file goes: a link in place of the log would send what it points to, and
        // a pipe would hold the report up.
        const std::optional<QByteArray> read = platform::private_files::readRegularFile(attachment.path);
        if (!read) {
            built.unreadable.append(attachment.filename);
            continue;
        }
        const QByteArray bytes = scrub(*read);
        const QJsonObject attachmentHeader{{QStringLiteral("type"), QStringLiteral("attachment")},
                                           {QStringLiteral("length"), bytes.size()},
                                           {QStringLiteral("filename"), attachment.filename},
                                           {QStringLiteral("content_type"), attachment.contentType}};
        out += QJsonDocument(attachmentHeader).toJson(QJsonDocument::Compact) + '\n' + bytes + '\n';
    }
    return built;
}

std::optional<Event> readEnvelopeEvent(const QByteArray& envelope)
{
    // The event item comes right after the envelope's header line.
    const qsizetype itemStart = envelope.indexOf('\n') + 1;
    const qsizetype payloadStart = itemStart > 0 ? envelope.indexOf('\n', itemStart) + 1 : 0;
    if (payloadStart <= 0)
        return std::nullopt;
    const QJsonObject itemHeader =
        QJsonDocument::fromJson(envelope.mid(itemStart, payloadStart - 1 - itemStart)).object();
    const qint64 length = itemHeader.value(QStringLiteral("length")).toInteger(-1);
    if (itemHeader.value(QStringLiteral("type")).toString() != QLatin1String("event") || length < 0 ||
        payloadStart + length > envelope.size())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument payload = QJsonDocument::fromJson(envelope.mid(payloadStart, length), &error);
    if (error.error != QJsonParseError::NoError || !payload.isObject())
        return std::nullopt;

    const QJsonObject json = payload.object();
    Event event;
    event.eventId = json.value(QStringLiteral("event_id")).toString();
    for (const Level level : {Level::debug, Level::info, Level::warning, Level::error, Level::fatal}) {
        if (levelName(level) == json.value(QStringLiteral("level")).toString())
            event.level = level;
    }
    const QJsonValue message = json[QStringLiteral("message")][QStringLiteral("formatted")];
    if (message.isString())
        event.message = message.toString();
    const QJsonValue exception = json[QStringLiteral("exception")][QStringLiteral("values")][0];
    if (exception.isObject()) {
        ExceptionRecord record;
        record.type = exception[QStringLiteral("type")].toString();
        record.value = exception[QStringLiteral("value")].toString();
        record.handled = exception[QStringLiteral("mechanism")][QStringLiteral("handled")].toBool(true);
        const QString mechanism = exception[QStringLiteral("mechanism")][QStringLiteral("type")].toString();
        if (mechanism != QLatin1String("generic"))
            record.mechanism = mechanism;
        event.exception = std::move(record);
    }
    return event;
}

std::chrono::seconds rateLimitDelay(int httpStatus, const QByteArray& rateLimits, const QByteArray& retryAfter,
                                    const QDateTime& now)
{
    using std::chrono::seconds;
    if (!rateLimits.trimmed().isEmpty()) {
        // "<seconds>:<categories ;-separated, empty for all>:<scope>[:...]" entries, comma-separated.
        qint64 longest = 0;
        bool limited = false;
        for (const QByteArray& entry : rateLimits.split(',')) {
            const QList<QByteArray> fields = entry.trimmed().split(':');
            bool ok = false;
            const qint64 delay = fields.value(0).trimmed().toLongLong(&ok);
            if (!ok || delay < 0)
                continue;
            const QList<QByteArray> categories = fields.value(1).split(';');
            const bool coversEvents = fields.value(1).trimmed().isEmpty() ||
                                      std::any_of(categories.begin(), categories.end(), [](const QByteArray& c) {
                                          const QByteArray name = c.trimmed();
                                          return name == "error" || name == "default";
                                      });
            if (coversEvents) {
                limited = true;
                longest = std::max(longest, delay);
            }
        }
        if (limited)
            return seconds(std::max<qint64>(longest, 1));
        if (httpStatus != 429)
            return seconds(0);
    }
    if (httpStatus != 429)
        return seconds(0);
    bool ok = false;
    const qint64 delay = retryAfter.trimmed().toLongLong(&ok);
    if (ok && delay >= 0)
        return seconds(std::max<qint64>(delay, 1));
    const QDateTime until = QLocale::c().toDateTime(QString::fromLatin1(retryAfter.trimmed()),
                                                    QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (until.isValid()) {
        const QDateTime utc(until.date(), until.time(), Qt::UTC);
        return seconds(std::max<qint64>(now.secsTo(utc), 1));
    }
    return seconds(60);
}

}  // namespace orvelle::reporting
