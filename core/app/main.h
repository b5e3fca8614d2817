#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>

namespace orvelle {

// What the start-up can do before the application object exists, started by the host before it
// builds that object: the history database in `supportFolder` opens on a thread of its own
// meanwhile. The host keeps this until its event loop has ended; what no run took is closed then.
class Preparation {
public:
    explicit Preparation(const QString& supportFolder);
    ~Preparation();
    // Called once the application object has been built: until then what was prepared stays
    // with the thread that prepared it.
    void applicationBuilt();
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;
};

// The core's entry: loads the settings, starts reporting and runs the start-up.
QCoro::Task<> main(QStringList arguments);

// Loads the settings into the application state.
QCoro::Task<> init();

// The start-up proper.
QCoro::Task<> run(QStringList arguments);

// Every end of the process that the core brings about: pending log lines are written within
// a short bound, then the process ends, with status 0 but for a usage error on a terminal.
void exitProcess(int status = 0);
bool isProcessEnding();
// Lets a test that drove one run to its end drive another.
void resetProcessEndingForTests();

// The 40-second watchdog, shortened by tests.
void setWatchdogDurationForTests(std::chrono::milliseconds duration);

}  // namespace orvelle
