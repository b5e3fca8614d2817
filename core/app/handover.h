#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace orvelle::handover {

// What the request starts with besides the arguments: the link the process was opened with, else
// the files the host holds (platform::HandOver). From then on every hand-over (by the system, a
// later run, or a drop onto the window) becomes a request of its own, parsed and handled like the
// arguments of a run of their own, after the ones before it. Called once, at start-up.
QCoro::Task<QStringList> startFiles();
// The host's first batch, when start-up found none and it arrived since: a Mac host may receive
// the documents of a Services request only after start-up asked. Start-up, with nothing else to
// do, takes it as its request, and it is not handled again. Asked once, before start-up decides
// on the window; a batch after that is a request of its own.
std::optional<QStringList> takeLateFirstBatch();
// Links with our URL scheme arriving while the window is open become requests of their own.
void followLinks();

}  // namespace orvelle::handover
