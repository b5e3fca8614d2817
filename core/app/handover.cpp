#include "handover.h"

#include "core/diagnostics/failure.h"
#include "platform/app_links.h"
#include "platform/handover.h"
#include "platform/runtime/sleep.h"
#include "request_queue.h"

#include <utility>

namespace orvelle::handover {

HandOvers::HandOvers(requests::RequestQueue& queue, Handler handle, std::chrono::milliseconds hostStartDelay)
    : queue_(queue), handle_(std::move(handle)), startDelay_(hostStartDelay)
{
}

HandOvers::~HandOvers()
{
    // The host's hand-overs and the system's links would otherwise still come to a core that is
    // gone.
    QObject::disconnect(following_);
    QObject::disconnect(linkSubscription_);
}

// A link's failure is the stream's, in the stream's wording, and does not hold up the next one.
void HandOvers::enqueueStreamLink(const QString& link)
{
    requests::Unit unit = [this, link]() { return handle_({link}); };
    queue_.enqueue(failure::Operation::stream(QStringLiteral("uriLinkStream")), std::move(unit),
                   failure::Report::withoutWaiting);
}

void HandOvers::queueRequest(const QStringList& items)
{
    // What escapes the parse's and the mode handling's own guards is the mode handling's.
    queue_.enqueue(QStringLiteral("showAppWindow"), [this, items]() { return handle_(items); });
}

// Queued like any batch, in case start-up leaves it; it does nothing once start-up took it.
QCoro::Task<> HandOvers::handleLateFirstBatch(QStringList files)
{
    if (!std::exchange(lateFirstBatch_, std::nullopt))
        co_return;
    co_await handle_(std::move(files));
}

void HandOvers::takeHandOver(const QStringList& files)
{
    // The batch start-up took may come once more as a hand-over; handled once is enough.
    const bool takenAlready = takenByStartup_ == files;
    takenByStartup_.reset();
    if (takenAlready)
        return;
    if (std::exchange(firstBatchAwaited_, false)) {
        lateFirstBatch_ = files;
        queue_.enqueue(QStringLiteral("showAppWindow"), [this, files]() { return handleLateFirstBatch(files); });
        return;
    }
    queueRequest(files);
}

QCoro::Task<QStringList> HandOvers::startFiles(platform::HandOver& host, platform::AppLinks* links,
                                               bool hostStillCollecting)
{
    if (hostStillCollecting)
        co_await platform::sleepFor(startDelay_);
    QStringList result;
    const std::optional<QString> initial = links ? links->initialLink() : std::nullopt;
    if (initial) {
        result.append(*initial);
    } else if (const std::optional<QStringList>& files = host.startFiles()) {
        result = *files;
        takenByStartup_ = *files;
    } else {
        firstBatchAwaited_ = true;
    }
    // In the same step as the start files are read, so that no hand-over falls in between; from
    // here on the host's hand-overs become requests of their own, for as long as the core.
    if (!following_)
        following_ = QObject::connect(&host, &platform::HandOver::filesHandedOver,
                                      [this](const QStringList& files) { takeHandOver(files); });
    co_return result;
}

std::optional<QStringList> HandOvers::takeLateFirstBatch()
{
    firstBatchAwaited_ = false;
    return std::exchange(lateFirstBatch_, std::nullopt);
}

void HandOvers::followLinks(platform::AppLinks* links)
{
    if (!links || linkSubscription_)
        return;
    linkSubscription_ = QObject::connect(links, &platform::AppLinks::linkReceived,
                                         [this](const QString& link) { enqueueStreamLink(link); });
}

}  // namespace orvelle::handover
