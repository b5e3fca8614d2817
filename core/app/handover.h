#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

namespace orvelle::handover {

// What the request starts with besides the arguments: the link the process was opened with, else
// the files the host holds (platform::HandOver). From then on every hand-over from the host
// becomes a request of its own (followHandOvers). Called once, at start-up.
QCoro::Task<QStringList> startFiles();
// Paths or links handed to the running process (by the host, or dropped onto the window): one
// request, parsed and handled like the arguments of a run of their own, after the ones before it.
void queueRequest(const QStringList& items);
// Links with our URL scheme arriving while the window is open become requests of their own.
void followLinks();

}  // namespace orvelle::handover
