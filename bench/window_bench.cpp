// Whole-process benchmark of the window: orvelle started without arguments, on a store that
// already holds fifteen created links, against a bare Qt Widgets program that shows a window
// with a fifteen-row list of the same paths. Both run alternately on the display the caller
// provides, with a private session bus of their own.
//
// What counts is what the user waits for: from the moment the process is started until the
// first frame of its window is on the screen. That is seen from outside, the same way for both
// programs: the first top-level window mapped on the display, and the first change the X
// Damage extension reports on it after the map. The program is then closed (SIGTERM) and its
// peak memory (resident set) taken from the kernel's accounting of the ended process. The first
// frame is the first thing the user sees, not necessarily the finished window: what a program
// paints again right after (a palette applied late, a list filled later) is not counted, and
// --frames below shows whether the frame measured is the one meant.
//
// Given a second orvelle binary (a build without one start-up change, say), its runs join the
// same alternation. With --frames <folder>, the first frame of each warm-up run is saved there,
// to see what was measured.
#include "history_paths.h"
#include "private_session_bus.h"
#include "process_runs.h"
#include "core/links/link_codec.h"
#include "platform/runtime/standard_path_service.h"
#include "core/storage/history_store.h"
#include "core/storage/object_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvelle::bench;

namespace {

struct Sample {
    double toFirstFrameMs = 0;
    long peakKb = 0;
};

using Program = ProgramRuns<Sample>;

// The most orvelle's window may take against the bare window, in time to its first frame and in
// peak memory (see where the goal is judged).
constexpr double kFrameGoal = 1.2;
constexpr double kMemoryGoal = 1.15;

// Fills orvelle's store below the temporary user's support folder with fifteen created links,
// one for each of the listed paths (which are made, as a user's files are there), and says
// whether the store now lists exactly those.
bool fillHistory(const TemporaryUser& user)
{
    using namespace orvelle;
    // The support folder is named after the application; orvelle names itself before asking.
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));
    const QString support = platform::StandardPathService().supportFolder();
    if (!support.startsWith(user.dataHome()))
        return false;
    HistoryStore store(ObjectDatabase::open(HistoryStore::databaseFolder(support)));
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    const auto homePrefix = [&user] { return user.home(); };
    for (int i = 0; i < bench::kHistoryEntries; ++i) {
        const QString relative = QString::fromUtf8(bench::kHistoryPaths[i]);
        const QString path = QDir(user.home()).filePath(relative);
        // The paths without an extension are folders.
        if (QFileInfo(path).suffix().isEmpty() ? !QDir().mkpath(path) : !user.writeFile(relative, "x"))
            return false;
        const QString link = link::buildLink(
            {{QStringLiteral("f"), link::encodeUriComponent(link::shortenName(link::displayName(path)))},
             {QStringLiteral("p"), link::encodePayload(link::toPortablePath(path, {}, homePrefix))}});
        store.saveCreatedLink(CreatedLink{0, path, link, start.addSecs(i * 7200), false});
    }
    return store.createdLinks().size() == bench::kHistoryEntries;
}

// Watches the display for the first frame of the next top-level window. Every window made on
// the root gets its damage object as soon as it exists: made only at the map, it could miss a
// frame painted right after it.
class FrameWatch {
public:
    explicit FrameWatch(xcb_connection_t* connection) : connection_(connection)
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        // The extension answers nothing else before its version is asked.
        std::free(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
        ready_ = !error;
        std::free(error);
    }

    bool isReady() const { return ready_; }
    int fd() const { return xcb_get_file_descriptor(connection_); }
    xcb_window_t window() const { return mapped_; }

    // Forgets the windows of the run before, and what the display still had to say about them.
    void reset()
    {
        sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
        created_.clear();
        mapped_ = XCB_NONE;
        painted_ = false;
    }

    // Takes the events that have arrived; true once the mapped window has had its first frame.
    bool handleEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            handle(event);
            std::free(event);
        }
        xcb_flush(connection_);
        return painted_;
    }

private:
    // A round trip: every event the server sent before it has arrived afterwards.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    void handle(const xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            // Menus and tool tips bypass the window manager; they are no program's window.
            if (created->parent != root_ || created->override_redirect)
                return;
            created_.insert(created->window);
            xcb_damage_create(connection_, xcb_generate_id(connection_), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (mapped_ == XCB_NONE && created_.count(map->window))
                mapped_ = map->window;
        } else if (type == damageEvent_) {
            const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            if (mapped_ != XCB_NONE && damage->drawable == mapped_)
                painted_ = true;
        }
        // Errors (a window gone before its damage object was made) change nothing.
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    uint8_t damageEvent_ = 0;
    bool ready_ = false;
    std::set<xcb_window_t> created_;
    xcb_window_t mapped_ = XCB_NONE;
    bool painted_ = false;
};

// What the window shows now. A frame of one flat colour would be the server clearing the
// window, not the program painting it.
std::optional<QImage> capture(xcb_connection_t* connection, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                                          geometry->height, ~0u),
                            nullptr),
        &std::free);
    const int bytes = image ? xcb_get_image_data_length(image.get()) : 0;
    if (bytes != geometry->width * geometry->height * 4)
        return std::nullopt;
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, QImage::Format_RGB32).copy();
}

bool isPainted(const QImage& frame)
{
    const QRgb first = frame.pixel(0, 0);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// Runs one program until its window's first frame, then closes it and waits for its end, so
// that nothing of it is left when the next one starts. With a frame file, the frame is checked
// and saved.
std::optional<Sample> runOnce(const QStringList& argv, xcb_connection_t* display, FrameWatch& watch,
                              bool checkFrame, const QString& frameFile)
{
    const QByteArray program = argv.front().toLocal8Bit();
    watch.reset();
    QElapsedTimer clock;
    clock.start();
    MeasuredStart started = startMeasured(argv);
    if (started.pid < 0)
        return std::nullopt;
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, started.pid, 0));

    std::optional<double> frameAt;
    bool ended = false;
    while (!frameAt && !ended) {
        if (watch.handleEvents()) {
            frameAt = clock.nsecsElapsed() / 1e6;
            break;
        }
        const qint64 left = kBoundMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd fds[] = {{watch.fd(), POLLIN, 0}, {pidFd, POLLIN, 0}};
        ::poll(fds, 2, static_cast<int>(left));
        ended = fds[1].revents & POLLIN;
    }

    std::optional<QImage> frame;
    if (frameAt && checkFrame)
        frame = capture(display, watch.window());

    // The launcher passes the close on; killed, it takes the program with it.
    ::kill(started.pid, SIGTERM);
    pollfd exited{pidFd, POLLIN, 0};
    if (::poll(&exited, 1, kBoundMs) != 1)
        ::kill(started.pid, SIGKILL);
    const std::optional<Usage> usage = collectUsage(started);
    ::close(pidFd);
    const int status = usage ? usage->status : -1;

    if (!frameAt) {
        if (ended)
            std::fprintf(stderr, "%s ended without painting a window (status %d)\n", program.constData(), status);
        else
            std::fprintf(stderr, "%s: no window painted within %d ms\n", program.constData(), kBoundMs);
        return std::nullopt;
    }
    // Closed by the signal, or on it: anything else ended the program before it was asked to.
    const bool closed = (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!usage || !closed) {
        std::fprintf(stderr, "%s: no clean end after its first frame (status %d)\n", program.constData(), status);
        return std::nullopt;
    }
    if (checkFrame && !(frame && isPainted(*frame))) {
        std::fprintf(stderr, "%s: the first frame reported is not painted\n", program.constData());
        return std::nullopt;
    }
    if (frame && !frameFile.isEmpty() && !frame->save(frameFile))
        std::fprintf(stderr, "could not save %s\n", qPrintable(frameFile));
    return Sample{*frameAt, usage->peakKb};
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QString framesFolder;
    if (arguments.size() > 1 && arguments.front() == QStringLiteral("--frames")) {
        framesFolder = arguments.at(1);
        arguments.remove(0, 2);
    }
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: %s [--frames <folder>] <orvelle> <baseline> [<another orvelle>]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    if (!framesFolder.isEmpty())
        QDir().mkpath(framesFolder);

    TemporaryUser user;
    if (!user.isValid() || !fillHistory(user)) {
        std::fprintf(stderr, "could not fill the history store\n");
        return 1;
    }

    // Staying connected also keeps a bare test server from resetting itself between programs,
    // as a desktop's display server would never do.
    xcb_connection_t* display = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(display)) {
        std::fprintf(stderr, "no display to run the programs on\n");
        return 1;
    }
    FrameWatch watch(display);
    if (!watch.isReady()) {
        std::fprintf(stderr, "the display has no Damage extension\n");
        return 1;
    }
    orvelle::testing::PrivateSessionBus bus;  // the session bus of every program started
    if (!bus.isUp())
        return 1;

    std::vector<Program> programs{
        {QStringLiteral("baseline"), {arguments.at(1)}, {}},
        {QStringLiteral("orvelle"), {arguments.at(0)}, {}},
    };
    if (arguments.size() == 3)
        programs.push_back({QStringLiteral("other"), {arguments.at(2)}, {}});
    // Each round starts with the next program, so that each follows each of the others equally
    // often: what one leaves behind (the disk catching up, the server's caches) then weighs on
    // all of them alike.
    for (int round = 0; round < kRounds + kWarmUps; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const size_t index = (i + static_cast<size_t>(round)) % programs.size();
            Program& program = programs[index];
            const bool warmUp = round < kWarmUps;
            const QString frameFile = warmUp && !framesFolder.isEmpty()
                                          ? QStringLiteral("%1/%2-%3.png").arg(framesFolder, program.name).arg(round)
                                          : QString();
            const std::optional<Sample> sample = runOnce(program.argv, display, watch, warmUp, frameFile);
            if (!sample)
                return 1;
            if (!warmUp)
                program.samples.push_back(*sample);
        }
    }

    const auto frameMs = [](const Sample& s) { return s.toFirstFrameMs; };
    const auto peakKb = [](const Sample& s) { return s.peakKb; };
    const Program& base = programs.front();
    const double baseFrame = medianOf(base.samples, frameMs);
    const double basePeak = medianOf(base.samples, peakKb);
    std::printf("%d rounds, run alternately; medians and 90th percentiles\n", kRounds);
    std::printf("%-10s %17s %8s %8s %14s %10s %8s\n", "program", "first frame (ms)", "p90", "ratio", "peak RSS (KB)",
                "p90", "ratio");
    bool withinGoal = true;
    for (size_t row = 0; row < programs.size(); ++row) {
        const Program& program = programs[row];
        const double frame = medianOf(program.samples, frameMs);
        const double peak = medianOf(program.samples, peakKb);
        std::printf("%-10s %17.1f %8.1f %8.2f %14.0f %10.0f %8.2f\n", qPrintable(program.name), frame,
                    percentileOf(program.samples, 0.9, frameMs), frame / baseFrame, peak,
                    percentileOf(program.samples, 0.9, peakKb), peak / basePeak);
        // The window is to open about as fast as any Qt window: what orvelle does beyond the bare
        // list (its store, its theme, its pages) may add a fifth to the wait and a little over a
        // tenth to the memory, no more.
        if (row == 1 && (frame / baseFrame > kFrameGoal || peak / basePeak > kMemoryGoal))
            withinGoal = false;
    }
    std::printf("(orvelle: no arguments, %d created links stored; baseline: a %d-row list view)\n",
                kHistoryEntries, kHistoryEntries);
    if (programs.size() == 3)
        std::printf("(other: %s; the goal below is judged on the first orvelle only)\n", qPrintable(arguments.at(2)));
    std::printf("goal (time to first frame <= %.2gx, peak memory <= %.3gx the baseline): %s\n", kFrameGoal,
                kMemoryGoal, withinGoal ? "met" : "MISSED");
    xcb_disconnect(display);
    // A missed goal is a finding to report, not a broken benchmark.
    return 0;
}
