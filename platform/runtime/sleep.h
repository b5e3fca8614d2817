#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

namespace orvelle::platform {

// Completes after the given time on the caller's event loop, which goes on meanwhile. Our own
// for the few waits on a clock: QCoro's is the only part of its core library we used, which
// every run would otherwise load.
QCoro::Task<> sleepFor(std::chrono::milliseconds duration);

}  // namespace orvelle::platform
