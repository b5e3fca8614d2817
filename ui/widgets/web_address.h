#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace orvelle::ui {

// Opens the address in the default browser through the platform's opener, asking first whether
// the system has anything to open it with; an address it cannot open is ignored.
QCoro::Task<> openAddress(QUrl address);

// The same without waiting: a failure goes to error reporting, never to the user.
void startOpening(const QUrl& address);

}  // namespace orvelle::ui
