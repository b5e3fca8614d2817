#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace orvelle::platform {
class AppLinks;
class HandOver;
}  // namespace orvelle::platform

namespace orvelle::requests {
class RequestQueue;
}

namespace orvelle::handover {

// What the request starts with besides the arguments: the link the process was opened with, else
// the files the host holds (platform::HandOver). From then on every hand-over (by the system, a
// later run, or a drop onto the window) becomes a request of its own, parsed and handled like the
// arguments of a run of their own, after the ones before it.
class HandOvers {
public:
    // Parses and finishes one request's arguments.
    using Handler = std::function<QCoro::Task<>(QStringList)>;

    // hostStartDelay: the wait before taking the host's start files where the host may still be
    // collecting them.
    HandOvers(requests::RequestQueue& queue, Handler handle, std::chrono::milliseconds hostStartDelay);
    ~HandOvers();
    HandOvers(const HandOvers&) = delete;
    HandOvers& operator=(const HandOvers&) = delete;

    // Called once, at start-up. links may be missing (a host without links of our scheme).
    // hostStillCollecting: a Mac host may still be collecting the documents the system opened us
    // with; on Linux everything arrives as the program's arguments, and waiting would only slow
    // every run.
    QCoro::Task<QStringList> startFiles(platform::HandOver& host, platform::AppLinks* links, bool hostStillCollecting);
    // The host's first batch, when start-up found none and it arrived since: a Mac host may receive
    // the documents of a Services request only after start-up asked. Start-up, with nothing else
    // to do, takes it as its request, and it is not handled again. Asked once, before start-up
    // decides on the window; a batch after that is a request of its own.
    std::optional<QStringList> takeLateFirstBatch();
    // Links with our URL scheme arriving while the window is open become requests of their own.
    void followLinks(platform::AppLinks* links);

private:
    void takeHandOver(const QStringList& files);
    void queueRequest(const QStringList& items);
    void enqueueStreamLink(const QString& link);
    QCoro::Task<> handleLateFirstBatch(QStringList files);

    requests::RequestQueue& queue_;
    Handler handle_;
    std::chrono::milliseconds startDelay_;
    // The batch start-up took as the host's start files: the host may hand the same list over
    // again, and it must not be handled twice.
    std::optional<QStringList> takenByStartup_;
    // Start-up found nothing to take: the host's first batch may still come while it starts, and
    // is then start-up's to take (lateFirstBatch_) until it decides on its request.
    bool firstBatchAwaited_ = false;
    std::optional<QStringList> lateFirstBatch_;
    QMetaObject::Connection following_;
    QMetaObject::Connection linkSubscription_;
};

}  // namespace orvelle::handover
