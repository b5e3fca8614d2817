#include "ui/widgets/web_address.h"

#include "core/diagnostics/failure.h"
#include "platform/runtime/service_registry.h"
#include "platform/url_opener.h"

namespace orvelle::ui {

QCoro::Task<> openAddress(QUrl address)
{
    auto opener = platform::ServiceRegistry::instance().find<platform::UrlOpener>();
    if (!opener || !co_await opener->canOpenUrl(address))
        co_return;
    co_await opener->openUrl(address);
}

void startOpening(const QUrl& address)
{
    failure::start(QStringLiteral("openUrl"), openAddress(address), failure::Report::withoutWaiting);
}

}  // namespace orvelle::ui
