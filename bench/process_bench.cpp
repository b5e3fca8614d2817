// Whole-process benchmark of the headless runs: `orvelle <file>` and `orvelle <link>` against a
// bare Qt program that puts a text on the clipboard and sends one notification. All run
// alternately against the same fake desktop services (a notification server and a file manager
// on a private session bus, on the display the caller provides). Orvelle's runs are timed twice:
// with no notification of an earlier run up, when the run starts the keeper that holds its
// notification, and right after such a run, whose keeper still holds its own and takes the next.
//
// What counts is what the user waits for: from the moment the process is started until its
// notification reaches the notification server (each program copies before it notifies). The
// time until the process has ended and its peak memory (resident set, of the process itself;
// the helper that keeps orvelle's notification up afterwards is not counted) are printed too.
//
// The same runs on a Wayland desktop (sway, headless, with no X display in reach) form rows of
// their own against the bare Qt program on that compositor, in the same alternation; there the
// copied text goes to wl-copy, and the time to the process's end shows what that costs.
//
// Given a second orvelle binary (a build without one early-start mechanism, say), its runs join
// the same alternation, so that what the mechanism saves is measured under the same conditions.
// Given --floor, a Qt Core program that reaches the same outcome without a display connection
// (the text to the clipboard helper on its standard input, then the notification) runs beside
// them: the least a headless run can cost.
#include "fakes/fake_file_manager_service.h"
#include "fakes/fake_notification_server.h"
#include "headless_compositor.h"
#include "core/links/link_codec.h"
#include "private_session_bus.h"
#include "process_runs.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using orvelle::e2e::FakeFileManagerService;
using orvelle::testing::FakeNotificationServer;

using namespace orvelle::bench;

namespace {

struct Sample {
    double toNotificationMs = 0;
    double toExitMs = 0;
    double cpuMs = 0;  // user and system time of the process itself
    long peakKb = 0;
};

using Program = ProgramRuns<Sample>;

// What a program runs on, and the bare Qt program its rows are held against.
struct Desktop {
    // Variables set for the programs, and those taken away.
    QStringList environment;
    QStringList removed;
    size_t baseline = 0;
};

// The benchmark's environment as this desktop gives it to a program.
std::vector<QByteArray> environmentFor(const Desktop& desktop)
{
    std::vector<QByteArray> variables;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        const QByteArray name = variable.left(variable.indexOf('='));
        bool replaced = desktop.removed.contains(QString::fromLocal8Bit(name));
        for (const QString& set : desktop.environment)
            replaced = replaced || set.startsWith(QString::fromLocal8Bit(name + '='));
        if (!replaced)
            variables.push_back(variable);
    }
    for (const QString& set : desktop.environment) variables.push_back(set.toLocal8Bit());
    return variables;
}

// Programs run one after the other, the notifications taken down only after the last.
using Sequence = std::vector<size_t>;

// Takes down the notifications still up, and waits until the keepers holding them have left.
void takeDownAll(FakeNotificationServer& server, QDBusConnection& observer)
{
    static qsizetype up = 0;
    for (; up < server.notifications.size(); ++up) {
        const auto notification = server.notifications.at(up);
        if (!observer.interface()->isServiceRegistered(notification.sender).value()) {
            continue;
        }
        QDBusServiceWatcher watcher(notification.sender, observer, QDBusServiceWatcher::WatchForUnregistration);
        QEventLoop gone;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &gone, &QEventLoop::quit);
        QTimer::singleShot(kBoundMs, &gone, &QEventLoop::quit);
        // A keeper holding more leaves with the last of them.
        for (qsizetype other = up; other < server.notifications.size(); ++other) {
            if (server.notifications.at(other).sender == notification.sender)
                server.dismiss(server.notifications.at(other));
        }
        if (observer.interface()->isServiceRegistered(notification.sender).value())
            gone.exec();
    }
}

// Runs one program to its end while the event loop keeps serving the fake services; with
// takeDown, nothing it left up stays for the next run.
std::optional<Sample> runOnce(const QStringList& argv, const Desktop& desktop, FakeNotificationServer& server,
                              QDBusConnection& observer, bool takeDown)
{
    std::vector<QByteArray> variables = environmentFor(desktop);
    std::vector<char*> environment;
    for (QByteArray& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const QByteArray program = argv.front().toLocal8Bit();
    const qsizetype before = server.notifications.size();
    QElapsedTimer clock;
    std::optional<double> notifiedAt;
    QMetaObject::Connection seen = QObject::connect(&server, &FakeNotificationServer::notified, [&] {
        if (!notifiedAt)
            notifiedAt = clock.nsecsElapsed() / 1e6;
    });

    clock.start();
    MeasuredStart started = startMeasured(argv, environment.data());
    if (started.pid < 0) {
        QObject::disconnect(seen);
        return std::nullopt;
    }
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, started.pid, 0));
    QEventLoop loop;
    QSocketNotifier exited(pidFd, QSocketNotifier::Read);
    QObject::connect(&exited, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer::singleShot(kBoundMs, &loop, &QEventLoop::quit);
    loop.exec();
    exited.setEnabled(false);
    pollfd end{pidFd, POLLIN, 0};
    const bool ended = ::poll(&end, 1, 0) == 1;
    ::close(pidFd);

    if (!ended) {
        ::kill(started.pid, SIGKILL);
        collectUsage(started);
        QObject::disconnect(seen);
        std::fprintf(stderr, "%s did not end within %d ms\n", program.constData(), kBoundMs);
        return std::nullopt;
    }
    const double toExit = clock.nsecsElapsed() / 1e6;
    const std::optional<Usage> usage = collectUsage(started);

    // The notification may come from a helper that is still on its way.
    if (!notifiedAt) {
        QEventLoop wait;
        QObject::connect(&server, &FakeNotificationServer::notified, &wait, &QEventLoop::quit);
        QTimer::singleShot(kBoundMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    QObject::disconnect(seen);
    if (!usage) {
        std::fprintf(stderr, "%s: no report of what it used\n", program.constData());
        return std::nullopt;
    }
    if (!notifiedAt || !WIFEXITED(usage->status) || WEXITSTATUS(usage->status) != 0 ||
        server.notifications.size() != before + 1) {
        std::fprintf(stderr, "%s: no clean run (status %d, %lld notifications)\n", program.constData(), usage->status,
                     static_cast<long long>(server.notifications.size() - before));
        return std::nullopt;
    }

    if (takeDown)
        takeDownAll(server, observer);
    return Sample{*notifiedAt, toExit, usage->cpuMs, usage->peakKb};
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString floor;
    if (arguments.size() >= 2 && arguments.front() == QStringLiteral("--floor")) {
        floor = arguments.at(1);
        arguments = arguments.mid(2);
    }
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: %s [--floor <core program>] <orvelle> <baseline> [<another orvelle>]\n", argv[0]);
        return 2;
    }
    const QString orvelle = arguments.at(0);
    const QString baseline = arguments.at(1);
    const QString variant = arguments.value(2);

    TemporaryUser user;
    const QString file = user.home() + QStringLiteral("/Documents/Q3 report.txt");
    if (!user.isValid() ||
        !user.writeFile(QStringLiteral(".config/Orvelle/Orvelle.conf"), "[General]\nopenFilesWith=openInExplorer\n") ||
        !user.writeFile(QStringLiteral("Documents/Q3 report.txt"), "x"))
        return 1;
    // Made on this machine for a path outside the home: its payload is the path itself.
    const QString target = user.filePath(QStringLiteral("shared/plan.txt"));
    QDir().mkpath(QFileInfo(target).path());
    QFile(target).open(QIODevice::WriteOnly);
    const QString link = orvelle::link::buildLink({{QStringLiteral("p"), orvelle::link::encodePayload(target)}});

    // A desktop's display server runs on while programs come and go; a bare test server resets
    // itself whenever its last client leaves, and the next program would pay for that. Staying
    // connected keeps every run on a server that is already up.
    xcb_connection_t* display = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(display)) {
        std::fprintf(stderr, "no display to run the programs on\n");
        return 1;
    }

    orvelle::testing::PrivateSessionBus bus;  // also the session bus of every program started
    if (!bus.isUp())
        return 1;
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));
    FakeNotificationServer server(bus.connect(QStringLiteral("notifications")));
    FakeFileManagerService fileManager(bus.connect(QStringLiteral("filemanager")));
    if (!server.start() || !fileManager.start())
        return 1;

    std::vector<Program> programs{
        {QStringLiteral("baseline"), {baseline, link}, {}},
        {QStringLiteral("orvelle <file>"), {orvelle, file}, {}},
        {QStringLiteral("orvelle <link>"), {orvelle, link}, {}},
        {QStringLiteral("<file> keeper up"), {orvelle, file}, {}},
        {QStringLiteral("<link> keeper up"), {orvelle, link}, {}},
    };
    std::vector<Sequence> sequences{{0}, {1, 3}, {2, 4}};
    std::vector<Desktop> desktops(programs.size());
    // Rows held to the goal: orvelle's, on either desktop.
    std::vector<bool> judged{false, true, true, true, true};
    if (!floor.isEmpty()) {
        programs.push_back({QStringLiteral("Core floor"), {floor, link}, {}});
        sequences.push_back({programs.size() - 1});
        desktops.resize(programs.size());
        judged.push_back(false);
    }

    // The X server stays where it is: only a program that finds no DISPLAY is a Wayland client
    // for sure, as on a desktop without XWayland.
    orvelle::testing::HeadlessCompositor compositor(QStringLiteral(ORVELLE_SCRIPTS));
    const QString compositorFailure = compositor.start();
    if (compositorFailure.isEmpty()) {
        const size_t first = programs.size();
        const Desktop wayland{{QStringLiteral("WAYLAND_DISPLAY=") + compositor.waylandDisplay(),
                               QStringLiteral("XDG_SESSION_TYPE=wayland")},
                              {QStringLiteral("DISPLAY")},
                              first};
        programs.push_back({QStringLiteral("Wayland baseline"), {baseline, link}, {}});
        programs.push_back({QStringLiteral("Wayland <file>"), {orvelle, file}, {}});
        programs.push_back({QStringLiteral("W <file> up"), {orvelle, file}, {}});
        desktops.insert(desktops.end(), 3, wayland);
        judged.insert(judged.end(), {false, true, true});
        sequences.push_back({first});
        sequences.push_back({first + 1, first + 2});
        if (!floor.isEmpty()) {
            programs.push_back({QStringLiteral("W Core floor"), {floor, link}, {}});
            desktops.push_back(wayland);
            judged.push_back(false);
            sequences.push_back({programs.size() - 1});
        }
    }

    if (!variant.isEmpty()) {
        programs.push_back({QStringLiteral("other <file>"), {variant, file}, {}});
        programs.push_back({QStringLiteral("other <link>"), {variant, link}, {}});
        programs.push_back({QStringLiteral("other <file> up"), {variant, file}, {}});
        programs.push_back({QStringLiteral("other <link> up"), {variant, link}, {}});
        const size_t first = programs.size() - 4;
        sequences.push_back({first, first + 2});
        sequences.push_back({first + 1, first + 3});
        desktops.resize(programs.size());
        judged.resize(programs.size(), false);
    }
    // Each round starts with the next sequence, so that every sequence follows each of the
    // others equally often: what one leaves behind (a clipboard helper, a kept notification
    // going away, the disk catching up) then weighs on all of them alike.
    for (int round = 0; round < kRounds + kWarmUps; ++round) {
        for (size_t i = 0; i < sequences.size(); ++i) {
            const Sequence& sequence = sequences[(i + static_cast<size_t>(round)) % sequences.size()];
            for (size_t step = 0; step < sequence.size(); ++step) {
                Program& program = programs[sequence[step]];
                const bool last = step + 1 == sequence.size();
                const std::optional<Sample> sample =
                    runOnce(program.argv, desktops[sequence[step]], server, observer, last);
                if (!sample)
                    return 1;
                if (round >= kWarmUps)
                    program.samples.push_back(*sample);
            }
        }
    }

    std::printf("%d rounds, run alternately; medians\n", kRounds);
    std::printf("%-16s %14s %8s %12s %8s %9s %8s %14s %8s\n", "program", "notified (ms)", "ratio", "exited (ms)",
                "ratio", "CPU (ms)", "ratio", "peak RSS (KB)", "ratio");
    bool withinGoal = true;
    // A run that needs no display should not cost what a display connection costs.
    bool withinDisplaylessGoal = true;
    for (size_t row = 0; row < programs.size(); ++row) {
        const Program& program = programs[row];
        const Program& base = programs[desktops[row].baseline];
        const double baseNotify = medianOf(base.samples, [](const Sample& s) { return s.toNotificationMs; });
        const double baseExit = medianOf(base.samples, [](const Sample& s) { return s.toExitMs; });
        const double baseCpu = medianOf(base.samples, [](const Sample& s) { return s.cpuMs; });
        const double basePeak = medianOf(base.samples, [](const Sample& s) { return s.peakKb; });
        const double notify = medianOf(program.samples, [](const Sample& s) { return s.toNotificationMs; });
        const double exit = medianOf(program.samples, [](const Sample& s) { return s.toExitMs; });
        const double cpu = medianOf(program.samples, [](const Sample& s) { return s.cpuMs; });
        const double peak = medianOf(program.samples, [](const Sample& s) { return s.peakKb; });
        std::printf("%-16s %14.1f %8.2f %12.1f %8.2f %9.1f %8.2f %14.0f %8.2f\n", qPrintable(program.name), notify,
                    notify / baseNotify, exit, exit / baseExit, cpu, cpu / baseCpu, peak, peak / basePeak);
        if (judged[row] && (notify / baseNotify > 1.25 || peak / basePeak > 1.2))
            withinGoal = false;
        if (judged[row] && (exit / baseExit > 0.8 || peak / basePeak > 0.6))
            withinDisplaylessGoal = false;
    }
    std::printf("(keeper up, up: right after a run of the same kind whose notification is still up)\n");
    if (compositorFailure.isEmpty())
        std::printf("(Wayland, W: on headless sway without an X display, against the baseline there)\n");
    else
        std::printf("(no Wayland rows: %s)\n", qPrintable(compositorFailure));
    if (!floor.isEmpty())
        std::printf("(Core floor: the same outcome from a Qt Core program without a display connection)\n");
    if (!variant.isEmpty())
        std::printf("(other: %s; the goal below is judged on the first orvelle only)\n", qPrintable(variant));
    std::printf("goal (time to notification <= 1.25x, peak memory <= 1.2x the baseline, every row): %s\n",
                withinGoal ? "met" : "MISSED");
    std::printf("goal without a display (whole process <= 0.8x, peak memory <= 0.6x the baseline, every row): %s\n",
                withinDisplaylessGoal ? "met" : "MISSED");
    xcb_disconnect(display);
    // A missed goal is a finding to report, not a broken benchmark.
    return 0;
}
