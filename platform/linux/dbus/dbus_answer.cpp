#include "dbus_answer.h"

#include <QCoro/QCoroSignal>
#include <QDBusPendingCallWatcher>

namespace orvelle::platform {

QCoro::Task<QDBusMessage> answerOf(QDBusPendingCall call)
{
    if (!call.isFinished()) {
        // A watcher made after the answer came still tells, through the event loop.
        QDBusPendingCallWatcher watcher(call);
        auto finished = qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        co_await finished;
    }
    co_return call.reply();
}

}  // namespace orvelle::platform
