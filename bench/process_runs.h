#pragma once

// What the whole-process benchmarks share: a throwaway user for the programs they start, the
// start itself with the measuring of what each program used, and the statistics over rounds.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvelle::bench {

// Rounds measured, after the warm-up rounds that fill the caches of disk and display first.
inline constexpr int kRounds = 60;
inline constexpr int kWarmUps = 2;
// How long a program may take for anything before the benchmark gives up on it.
inline constexpr int kBoundMs = 30000;

// A program as it is started, and what its runs measured.
template <class Sample>
struct ProgramRuns {
    QString name;
    QStringList argv;
    std::vector<Sample> samples;
};

// A user of its own for every program started from here on: settings, database and log land
// in a temporary home that goes with this object, and nothing of the real user's is read.
class TemporaryUser {
public:
    TemporaryUser()
    {
        qputenv("HOME", home().toLocal8Bit());
        qputenv("USER", "benchuser");
        qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toLocal8Bit());
        // The programs run on the caller's display, whatever platform the caller was told to use.
        qunsetenv("QT_QPA_PLATFORM");
        QDir().mkpath(home());
    }

    bool isValid() const { return dir_.isValid() && QFileInfo(home()).isDir(); }
    QString home() const { return dir_.filePath(QStringLiteral("home")); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QString dataHome() const { return dir_.filePath(QStringLiteral("data")); }
    // A place for files of the benchmark's own, outside the home.
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Writes a file below the home, making its folders.
    bool writeFile(const QString& relativePath, const QByteArray& content) const
    {
        const QString path = QDir(home()).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

private:
    QTemporaryDir dir_;
};

// A program started through the measuring launcher. The launcher's process is the one to wait
// for and to signal: it passes SIGTERM, SIGINT and SIGHUP on to the program, and when it is
// killed the program dies with it.
struct MeasuredStart {
    pid_t pid = -1;
    int report = -1;  // where the launcher's report comes from
};

// What a program used, from the kernel's accounting of the program itself once it has ended.
struct Usage {
    int status = 0;  // as wait() gives it
    long peakKb = 0;
    double cpuMs = 0;  // user and system time
};

// Starts the program argv names, measured, with the benchmark's environment (or the given one);
// no pid when it could not be started.
inline MeasuredStart startMeasured(const QStringList& argv, char** environment = environ)
{
    // Any descriptor number will do: the launcher is told which one its report goes to.
    constexpr int kReportFd = 3;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    std::vector<QByteArray> storage{QByteArrayLiteral(ORVELLE_MEASURE_LAUNCHER), QByteArray::number(kReportFd)};
    for (const QString& a : argv) storage.push_back(a.toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& a : storage) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kReportFd);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, args.front(), &actions, nullptr, args.data(), environment) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (!started) {
        ::close(pipeFds[0]);
        return {};
    }
    return {pid, pipeFds[0]};
}

// Reaps the launcher of a run that has ended or been killed, and reads what the program used;
// nothing when the launcher did not get to report (it was killed, or the program could not start).
inline std::optional<Usage> collectUsage(MeasuredStart& start)
{
    if (start.pid < 0)
        return std::nullopt;
    int status = 0;
    while (::waitpid(start.pid, &status, 0) < 0 && errno == EINTR) {
    }
    start.pid = -1;
    char text[128] = {};
    size_t length = 0;
    // One line; a descriptor left open in some descendant could otherwise hold the end back.
    while (length + 1 < sizeof text && !std::memchr(text, '\n', length)) {
        const ssize_t got = ::read(start.report, text + length, sizeof text - 1 - length);
        if (got > 0)
            length += static_cast<size_t>(got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(start.report);
    start.report = -1;
    Usage usage;
    long long cpuUs = 0;
    if (std::sscanf(text, "%d %ld %lld", &usage.status, &usage.peakKb, &cpuUs) != 3)
        return std::nullopt;
    usage.cpuMs = static_cast<double>(cpuUs) / 1e3;
    return usage;
}

// The value below which the given fraction of the values lies (nearest rank); 0.5 is the
// median, but for an even count that is the mean of the middle two.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (fraction == 0.5)
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(n)));
    return values[std::clamp<size_t>(rank, 1, n) - 1];
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

// The percentile of one field over a program's samples.
template <class Sample, class Field>
double percentileOf(const std::vector<Sample>& samples, double fraction, Field field)
{
    std::vector<double> values;
    for (const Sample& s : samples) values.push_back(static_cast<double>(field(s)));
    return percentile(std::move(values), fraction);
}

template <class Sample, class Field>
double medianOf(const std::vector<Sample>& samples, Field field)
{
    return percentileOf(samples, 0.5, field);
}

}  // namespace orvelle::bench
