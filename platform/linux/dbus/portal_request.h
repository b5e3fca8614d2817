#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>

namespace orvelle::platform::portal {

// How a portal request ended.
struct RequestAnswer {
    enum class Kind {
        // The portal answered through the request: `response` and `results` hold its answer.
        Responded,
        // No portal took the call: no bus, nobody owning the portal's name, or a portal without
        // this interface.
        NoPortal,
        // The portal refused the call itself (`error` says why).
        CallFailed,
        // The portal took the call but sent no answer in time.
        TimedOut,
    };
    Kind kind = Kind::CallFailed;
    // 0: done, 1: cancelled by the user, 2 or other: ended some other way.
    uint response = 2;
    QVariantMap results;
    QString error;
};

// Calls a portal method that answers through an org.freedesktop.portal.Request object: the call
// returns the request's path at once, and the request's Response signal carries the answer once
// the user has chosen. The options go last in the call, with a "handle_token" added, so the
// request's path is known, and listened to, before the call goes out.
QCoro::Task<RequestAnswer> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
                                   QVariantMap options, std::chrono::milliseconds callTimeout,
                                   std::chrono::milliseconds answerTimeout);

}  // namespace orvelle::platform::portal
