#pragma once

// What the whole-process benchmarks share: a throwaway user for the programs they start, the
// start itself, and the statistics over rounds.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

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

// Starts the program argv names with the benchmark's environment (or the given one); the
// process id, or -1.
inline pid_t spawnProgram(const QStringList& argv, char** environment = environ)
{
    std::vector<QByteArray> storage;
    std::vector<char*> args;
    for (const QString& a : argv) storage.push_back(a.toLocal8Bit());
    for (QByteArray& a : storage) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, args.front(), nullptr, nullptr, args.data(), environment) == 0 ? pid : -1;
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
