#include "linux_notification_service.h"

#include "freedesktop_notifications.h"

namespace orvelle::platform {

LinuxNotificationService::Options LinuxNotificationService::defaultOptions()
{
    Options options;
    static_cast<KeeperNotificationService::Options&>(options) = KeeperNotificationService::defaultOptions();
    return options;
}

LinuxNotificationService::LinuxNotificationService(Options options)
    : connection_(std::move(options.connection)),
      processStays_(options.processStays ? std::move(options.processStays) : [] { return false; }),
      keeper_(std::move(options))
{
}

LinuxNotificationService::~LinuxNotificationService() = default;

FreedesktopNotifications& LinuxNotificationService::direct()
{
    if (!direct_) {
        direct_ = std::make_unique<FreedesktopNotifications>(connection_());
        QObject::connect(direct_.get(), &FreedesktopNotifications::actionInvoked, direct_.get(),
                         [this](uint id, const QString& action) {
                             if (action != QLatin1String(kDefaultAction) || !directPayloads_.contains(id))
                                 return;
                             if (onClick_)
                                 onClick_(directPayloads_.value(id));
                         });
        QObject::connect(direct_.get(), &FreedesktopNotifications::notificationClosed, direct_.get(),
                         [this](uint id, uint) { directPayloads_.remove(id); });
        QObject::connect(direct_.get(), &FreedesktopNotifications::serverGone, direct_.get(),
                         [this] { directPayloads_.clear(); });
    }
    return *direct_;
}

QCoro::Task<> LinuxNotificationService::initialize(ClickHandler onClick)
{
    // Clicks on the notifications this process posts itself come over the bus, reached only then;
    // the keeper's part takes the clicks other runs forward.
    onClick_ = onClick;
    co_await keeper_.initialize(std::move(onClick));
}

QCoro::Task<NotificationLaunch> LinuxNotificationService::launchDetails()
{
    return keeper_.launchDetails();
}

void LinuxNotificationService::prepareForShortRun()
{
    if (!processStays_())
        keeper_.prepareForShortRun();
}

void LinuxNotificationService::dropShortRunPreparation()
{
    keeper_.dropShortRunPreparation();
}

void LinuxNotificationService::takeForwardedClick(std::optional<QString> payload)
{
    keeper_.takeForwardedClick(std::move(payload));
}

QCoro::Task<> LinuxNotificationService::show(int id, QString title, QString body, std::optional<QString> payload)
{
    // The server numbers the notifications itself; ours only matter where it does not.
    if (processStays_())
        co_await showDirectly(std::move(title), std::move(body), std::move(payload));
    else
        co_await keeper_.show(id, std::move(title), std::move(body), std::move(payload));
}

QCoro::Task<> LinuxNotificationService::showDirectly(QString title, QString body, std::optional<QString> payload)
{
    FreedesktopNotifications& client = direct();
    const uint serverId = co_await client.notify(std::move(title), std::move(body), payload);
    directPayloads_.insert(serverId, payload);
}

}  // namespace orvelle::platform
