#include "handover.h"

#include "app.h"
#include "platform/app_links.h"
#include "platform/handover.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "platform/runtime/sleep.h"
#include "diagnostics/failure.h"
#include "parser.h"
#include "requests.h"
#include "session.h"

#include <utility>

namespace orvelle::handover {

namespace {

Session::HandOvers& state()
{
    return Session::current().handOvers;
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

void queueRequest(const QStringList& items)
{
    // What escapes the parse's and the mode handling's own guards is the mode handling's.
    requests::enqueue(QStringLiteral("showAppWindow"), [items]() { return handleRequest(items); });
}

// Queued like any batch, in case start-up leaves it; it does nothing once start-up took it.
QCoro::Task<> handleLateFirstBatch(QStringList files)
{
    if (!std::exchange(state().lateFirstBatch, std::nullopt))
        co_return;
    co_await handleRequest(std::move(files));
}

void takeHandOver(const QStringList& files)
{
    Session::HandOvers& s = state();
    // The batch start-up took may come once more as a hand-over; handled once is enough.
    const bool takenAlready = s.takenByStartup == files;
    s.takenByStartup.reset();
    if (takenAlready)
        return;
    if (std::exchange(s.firstBatchAwaited, false)) {
        s.lateFirstBatch = files;
        requests::enqueue(QStringLiteral("showAppWindow"), [files]() { return handleLateFirstBatch(files); });
        return;
    }
    queueRequest(files);
}

// From here on the host's hand-overs become requests of their own, for as long as the session.
void followHandOvers(platform::HandOver& host)
{
    Session::HandOvers& s = state();
    if (!s.following)
        s.following = QObject::connect(&host, &platform::HandOver::filesHandedOver, takeHandOver);
}

}  // namespace

QCoro::Task<QStringList> startFiles()
{
    // A Mac host may still be collecting the documents the system opened us with. On Linux
    // everything arrives as the program's arguments, so waiting would only slow every run.
    const auto profile = platform::ServiceRegistry::instance().find<platform::PlatformProfile>();
    if (!profile || profile->isMac())
        co_await platform::sleepFor(state().startDelay);
    auto host = platform::service<platform::HandOver>();
    QStringList result;
    auto links = platform::ServiceRegistry::instance().find<platform::AppLinks>();
    const std::optional<QString> initial = links ? links->initialLink() : std::nullopt;
    if (initial) {
        result.append(*initial);
    } else if (const std::optional<QStringList>& files = host->startFiles()) {
        result = *files;
        state().takenByStartup = *files;
    } else {
        state().firstBatchAwaited = true;
    }
    // In the same step as the start files are read, so that no hand-over falls in between.
    followHandOvers(*host);
    co_return result;
}

std::optional<QStringList> takeLateFirstBatch()
{
    Session::HandOvers& s = state();
    s.firstBatchAwaited = false;
    return std::exchange(s.lateFirstBatch, std::nullopt);
}

void followLinks()
{
    auto links = platform::ServiceRegistry::instance().find<platform::AppLinks>();
    if (!links || state().linkSubscription)
        return;
    state().linkSubscription = QObject::connect(links.get(), &platform::AppLinks::linkReceived, enqueueStreamLink);
}

}  // namespace orvelle::handover
