#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

namespace orvelle::handover {

// What the request starts with besides the arguments: the link the process was opened with, else
// the files the host holds (platform::HandOver). From then on every hand-over (by the system, a
// later run, or a drop onto the window) becomes a request of its own, parsed and handled like the
// arguments of a run of their own, after the ones before it. Called once, at start-up.
QCoro::Task<QStringList> startFiles();
// Links with our URL scheme arriving while the window is open become requests of their own.
void followLinks();

}  // namespace orvelle::handover
