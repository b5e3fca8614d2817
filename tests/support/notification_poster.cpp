// A run that shows one notification and ends, as a headless Orvelle run does:
//   notification_poster <keeper program> <launch program> <keeper lifetime ms> <title> <body> [payload]
// Prints "shown", or "unavailable" / "failed" and the reason, then exits with status 0.
#include "platform/linux/notifications/keeper_notification_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> post(QStringList arguments)
{
    using orvelle::platform::KeeperNotificationService;
    KeeperNotificationService::Options options;
    options.keeperProgram = arguments.at(1);
    options.launchProgram = arguments.at(2);
    options.keeperLifetime = std::chrono::milliseconds(arguments.at(3).toLongLong());
    KeeperNotificationService service(options);
    std::optional<QString> payload;
    if (arguments.size() > 6)
        payload = arguments.at(6);
    QByteArray outcome = "shown";
    try {
        co_await service.show(0, arguments.at(4), arguments.at(5), payload);
    } catch (const orvelle::platform::NotificationServiceUnavailable& error) {
        outcome = QByteArray("unavailable ") + error.what();
    } catch (const std::exception& error) {
        outcome = QByteArray("failed ") + error.what();
    }
    std::printf("%s\n", outcome.constData());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 6) {
        std::fprintf(stderr, "usage: notification_poster keeper launch lifetime-ms title body [payload]\n");
        return 2;
    }
    QTimer::singleShot(0, &application, [arguments] { post(arguments); });
    return QCoreApplication::exec();
}
