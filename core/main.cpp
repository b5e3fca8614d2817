#include "main.h"

#include "models/app_state.h"
#include "orvelle/build_settings.h"
#include "services/failure.h"
#include "services/logger.h"
#include "services/reporting.h"
#include "services/settings.h"

#include <QCoreApplication>
#include <QSettings>

#include <chrono>

namespace orvelle {

using namespace std::chrono_literals;

QCoro::Task<> main(QStringList arguments)
{
    try {
        co_await init();
    } catch (...) {
        // The log is not open yet, so this line reaches standard output only.
        logError(failure::message(QStringLiteral("init"), failure::describe(std::current_exception()),
                                  StackTrace::capture()));
        exitProcess();
        co_return;
    }
    // Named, not a temporary: g++ 12 destroys temporaries inside a co_await expression twice.
    Reporting::AppRunner appRunner = [arguments]() { return run(arguments); };
    co_await Reporting::init(std::move(appRunner));
}

QCoro::Task<> init()
{
    loadSettings();
    co_return;
}

QCoro::Task<> run(QStringList arguments)
{
    std::exception_ptr error;
    try {
        co_await logger::initLogging();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_await failure::handle(QStringLiteral("init"), error);
        exitProcess();
        co_return;
    }
    logInfo(QStringLiteral("Orvelle %1 (%2) started with %3 argument(s)")
                .arg(QString::fromUtf8(build::kVersion), AppState::channel)
                .arg(arguments.size() > 0 ? arguments.size() - 1 : 0));
    exitProcess();
}

void exitProcess()
{
    settings::prefs().sync();
    // Reports still on their way get a moment; what is not through stays in the outbox.
    Reporting::flush(1s);
    logger::flush(2s);
    QCoreApplication::exit(0);
}

}  // namespace orvelle
