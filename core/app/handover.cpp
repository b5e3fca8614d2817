#include "handover.h"

#include "app.h"
#include "platform/app_links.h"
#include "platform/platform_profile.h"
#include "platform/runtime/method_channel.h"
#include "platform/runtime/plugin_registry.h"
#include "platform/runtime/sleep.h"
#include "diagnostics/failure.h"
#include "parser.h"
#include "requests.h"
#include "session.h"

#include <memory>

namespace orvelle::handover {

namespace {

using platform::MethodChannel;

const QString kChannelName = QStringLiteral("orvelle/files");

using State = Session::HostChannel;

State& state()
{
    return Session::current().hostChannel;
}

MethodChannel& channel()
{
    State& s = state();
    if (!s.channel) {
        auto messenger = platform::service<platform::BinaryMessenger>();
        s.channel = std::make_unique<MethodChannel>(kChannelName, *messenger, platform::BinaryMessenger::Side::core);
    }
    return *s.channel;
}

QCoro::Task<> handleRequest(QStringList arguments)
{
    const Request request = co_await parser::readRequest(arguments);
    co_await app::finishRequest(request);
}

// A link's failure is the stream's, in the stream's wording, and does not hold up the next one.
void enqueueStreamLink(const QString& link)
{
    requests::Unit unit = [link]() { return handleRequest({link}); };
    requests::enqueue(failure::Operation::stream(QStringLiteral("uriLinkStream")), std::move(unit),
                      failure::Report::withoutWaiting);
}

}  // namespace

const std::optional<QStringList>& hostFiles()
{
    return state().hostFiles;
}

QCoro::Task<std::optional<QStringList>> getMacStartFiles()
{
    const QVariant answer = co_await channel().invokeMethod(QStringLiteral("getCurrentFiles"));
    if (answer.typeId() == QMetaType::QStringList || answer.typeId() == QMetaType::QVariantList)
        co_return answer.toStringList();
    co_return std::nullopt;
}

QCoro::Task<QStringList> handleMacOSArgs()
{
    // A Mac host may still be collecting the documents the system opened us with. On Linux
    // everything arrives as the program's arguments, so waiting would only slow every run.
    const auto profile = platform::PluginRegistry::instance().find<platform::PlatformProfile>();
    if (!profile || profile->isMac())
        co_await platform::sleepFor(state().startDelay);
    QStringList result;
    auto links = platform::PluginRegistry::instance().find<platform::AppLinks>();
    const std::optional<QString> initial = links ? links->initialLink() : std::nullopt;
    if (initial) {
        result.append(*initial);
    } else if (const std::optional<QStringList> files = co_await getMacStartFiles()) {
        result = *files;
        state().takenByStartup = *files;
    }
    MethodChannel::CallHandler handler = [](platform::MethodCall call) -> QCoro::Task<MethodChannel::Result> {
        co_return co_await _methodCallHandler(std::move(call));
    };
    channel().setMethodCallHandler(std::move(handler));
    co_return result;
}

QCoro::Task<QVariant> _methodCallHandler(platform::MethodCall call)
{
    if (call.method != QLatin1String("setCurrentFiles"))
        co_return QVariant();
    const QVariant urls = call.arguments.toMap().value(QStringLiteral("urls"));
    if (urls.typeId() != QMetaType::QStringList && urls.typeId() != QMetaType::QVariantList)
        throw std::invalid_argument("setCurrentFiles needs a \"urls\" list");
    const QStringList files = urls.toStringList();
    State& s = state();
    s.hostFiles = files;
    if (s.takenByStartup && *s.takenByStartup == files) {
        s.takenByStartup.reset();
        co_return QVariant();
    }
    s.takenByStartup.reset();
    handOver(files);
    co_return QVariant();
}

void handOver(const QStringList& items)
{
    // What escapes the parse's and the mode handling's own guards is the mode handling's.
    requests::enqueue(QStringLiteral("showAppWindow"), [items]() { return handleRequest(items); });
}

void setupMacOSLinkSub()
{
    auto links = platform::PluginRegistry::instance().find<platform::AppLinks>();
    if (!links || state().linkSubscription)
        return;
    state().linkSubscription = QObject::connect(links.get(), &platform::AppLinks::linkReceived, enqueueStreamLink);
}

}  // namespace orvelle::handover
