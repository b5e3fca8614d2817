#pragma once

#include <QCoro/QCoroTask>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace orvelle::platform {

// The answer to a call made with asyncCall, a reply or an error, once it has come; the caller's
// event loop goes on meanwhile. Our own for the few calls that wait on the bus: QCoro's D-Bus
// module would be one more library for every run to load.
//
// Await the returned task as a named variable (auto answer = answerOf(...); co_await answer;).
QCoro::Task<QDBusMessage> answerOf(QDBusPendingCall call);

}  // namespace orvelle::platform
