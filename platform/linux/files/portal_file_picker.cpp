#include "portal_file_picker.h"

#include "platform/diagnostics.h"
#include "platform/linux/dbus/dbus_answer.h"
#include "platform/linux/dbus/portal.h"
#include "platform/linux/dbus/portal_request.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QVariantMap>

#include <mutex>

namespace orvelle::platform {

using namespace std::chrono_literals;

namespace portal {

QDBusArgument& operator<<(QDBusArgument& argument, const FileFilterPattern& pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FileFilterPattern& pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const FileFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FileFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

void registerFileFilterTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qDBusRegisterMetaType<FileFilterPattern>();
        qDBusRegisterMetaType<QList<FileFilterPattern>>();
        qDBusRegisterMetaType<FileFilter>();
        qDBusRegisterMetaType<QList<FileFilter>>();
    });
}

}  // namespace portal

namespace {

const QString kFileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// A glob that matches the extension in any case ("PDF" as well as "pdf"), as Qt's own picker
// does; the portal's globs are matched as they are written.
QString anyCaseGlob(const QString& extension)
{
    QString glob = QStringLiteral("*.");
    for (const QChar c : extension) {
        if (c.toLower() != c.toUpper())
            glob += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            glob += QLatin1Char('[') + c + QLatin1Char(']');
        else
            glob += c;
    }
    return glob;
}

void addStartFolder(QVariantMap& options, const QString& folder)
{
    // A byte string ending in NUL, as the portal takes file names.
    if (!folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), QFile::encodeName(folder) + '\0');
}

}  // namespace

PortalFilePicker::PortalFilePicker()
    : bus_([] { return QDBusConnection::sessionBus(); }), callTimeout_(10s), choiceTimeout_(10min)
{
}

PortalFilePicker::PortalFilePicker(QDBusConnection bus, std::chrono::milliseconds callTimeout,
                                   std::chrono::milliseconds choiceTimeout)
    : bus_([bus] { return bus; }), callTimeout_(callTimeout), choiceTimeout_(choiceTimeout)
{
}

QCoro::Task<std::optional<QString>> PortalFilePicker::pickFile(FilePickerRequest request)
{
    QVariantMap options;
    addStartFolder(options, request.startFolder);
    if (!request.extensions.isEmpty()) {
        portal::FileFilter filter;
        QStringList names;
        for (const QString& extension : request.extensions) {
            names << QStringLiteral("*.") + extension;
            filter.patterns.append({0, anyCaseGlob(extension)});
        }
        filter.name = names.join(QLatin1Char(' '));
        portal::registerFileFilterTypes();
        options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<portal::FileFilter>{filter}));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
    }
    auto choosing = open(request.title, std::move(options));
    co_return co_await choosing;
}

QCoro::Task<std::optional<QString>> PortalFilePicker::pickFolder(FolderPickerRequest request)
{
    QVariantMap options{{QStringLiteral("directory"), true}};
    addStartFolder(options, request.startFolder);
    auto choosing = open(request.title, std::move(options));
    co_return co_await choosing;
}

QCoro::Task<bool> PortalFilePicker::available()
{
    QDBusConnection bus = bus_();
    if (!bus.isConnected())
        co_return false;
    // Every portal interface has a version; a portal without a file chooser backend does not
    // have this one.
    QDBusMessage message = QDBusMessage::createMethodCall(
        portal::kService, portal::kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << kFileChooserInterface << QStringLiteral("version");
    auto answer = answerOf(bus.asyncCall(message, static_cast<int>(callTimeout_.count())));
    const QDBusMessage reply = co_await answer;
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<std::optional<QString>> PortalFilePicker::open(QString title, QVariantMap options)
{
    using Kind = portal::RequestAnswer::Kind;
    // No window of ours to be modal for: the dialog stands on its own.
    options.insert(QStringLiteral("modal"), true);
    auto asking = portal::request(bus_(), kFileChooserInterface, QStringLiteral("OpenFile"), {QString(), title},
                                  std::move(options), callTimeout_, choiceTimeout_);
    const portal::RequestAnswer answer = co_await asking;
    switch (answer.kind) {
        case Kind::NoPortal:
            throw PortalUnavailableError("No desktop portal file chooser answers: " + answer.error.toStdString());
        case Kind::CallFailed:
            throw std::runtime_error("The desktop portal refused to show a file chooser: " +
                                     answer.error.toStdString());
        case Kind::TimedOut:
            throw std::runtime_error("The desktop portal's file chooser did not answer in time");
        case Kind::Responded:
            break;
    }
    switch (answer.response) {
        case 0:
            break;
        case 1:
            co_return std::nullopt;
        default:
            throw std::runtime_error("The desktop portal's file chooser ended without a choice (response " +
                                     std::to_string(answer.response) + ")");
    }
    const QStringList uris = answer.results.value(QStringLiteral("uris")).toStringList();
    if (uris.isEmpty())
        co_return std::nullopt;
    const QUrl chosen(uris.first());
    if (!chosen.isLocalFile())
        throw std::runtime_error("The desktop portal's file chooser chose no local file: " +
                                 uris.first().toStdString());
    co_return QDir::cleanPath(chosen.toLocalFile());
}

}  // namespace orvelle::platform
