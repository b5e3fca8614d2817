#include "core/diagnostics/failure.h"
#include "core/diagnostics/log_files.h"
#include "core/diagnostics/logger.h"
#include "file_modes.h"
#include "test_environment.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <gmock/gmock.h>

#include <chrono>
#include <stdexcept>

namespace orvelle {
namespace {

using logger::LogFiles;
using testing::modeOf;
using testing::setMode;
using namespace std::chrono_literals;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr qint64 kLimit = LogFiles::kMaxFileSize;

class LoggerTest : public testing::TestEnvironment {
protected:
    QString logFolder() const { return supportFolder() + "/log"; }
    QString logFile(int n) const { return logFolder() + QStringLiteral("/log_%1.log").arg(n); }

    // Names of the entries of the log folder, sorted.
    QStringList entries() const
    {
        return QDir(logFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    void fill(int n, qint64 size) { writeFile(logFile(n), QByteArray(size, 'x')); }

    static void openLog()
    {
        QCoro::waitFor(logger::initLogging());
    }

    static void flush() { ASSERT_TRUE(logger::flush(10s)); }
};

TEST_F(LoggerTest, FirstRunCreatesTheFolderAndWritesFormattedLines)
{
    openLog();
    logInfo("first");
    logWarning("second");
    logError(QStringLiteral("drei\nvier ü"));
    flush();

    EXPECT_EQ(entries(), QStringList{"log_0.log"});
    const QStringList lines = QString::fromUtf8(readFile(logFile(0))).split('\n');
    ASSERT_EQ(lines.size(), 5);  // four physical lines and the final empty piece
    static const QRegularExpression stamp(
        R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[([IWE])\] (.*)$)");
    const auto first = stamp.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(first.captured(1), "I");
    EXPECT_EQ(first.captured(2), "first");
    EXPECT_EQ(stamp.match(lines[1]).captured(1), "W");
    EXPECT_EQ(stamp.match(lines[2]).captured(2), "drei");
    // The message's own line break is written as it is, without a second stamp.
    EXPECT_EQ(lines[3], QStringLiteral("vier ü"));
    EXPECT_EQ(lines[4], "");
}

TEST_F(LoggerTest, NothingIsWrittenBeforeTheLogIsOpened)
{
    ::testing::internal::CaptureStdout();
    logError("too early");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr("[E] too early"));
    EXPECT_FALSE(QFileInfo::exists(logFolder()));

    openLog();
    logInfo("in time");
    flush();
    EXPECT_THAT(readFile(logFile(0)).toStdString(), ::testing::Not(HasSubstr("too early")));
}

struct RotationCase {
    const char* name;
    std::vector<std::pair<int, qint64>> before;  // file number, size
    std::vector<int> lineSizes;                  // bytes of each line written after opening
    std::vector<std::pair<int, qint64>> after;
};

TEST_F(LoggerTest, RotationKeepsFiveFilesOfAboutFiveMebibytes)
{
    const RotationCase cases[] = {
        {"appends to a small file", {{0, 1000}}, {10}, {{0, 1010}}},
        {"a full highest file starts the next number", {{3, kLimit}}, {10}, {{3, kLimit}, {4, 10}}},
        {"a line crossing the limit stays, the next one moves on",
         {{0, kLimit - 10}},
         {30, 7},
         {{0, kLimit + 20}, {1, 7}}},
        {"the oldest of six is deleted",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, kLimit}},
         {5},
         {{1, 1}, {2, 1}, {3, 1}, {4, kLimit}, {5, 5}}},
        {"numbering continues after the highest number", {{2, 5}, {10, kLimit}}, {3}, {{2, 5}, {10, kLimit}, {11, 3}}},
        {"reaching the limit exactly is not past it", {{0, kLimit - 5}}, {5, 1}, {{0, kLimit + 1}, {1, 0}}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logFolder()).removeRecursively();
        for (const auto& [number, size] : c.before)
            fill(number, size);

        LogFiles files;
        ASSERT_EQ(files.open(logFolder()), LogFiles::OpenResult::opened);
        for (int size : c.lineSizes)
            files.write(QByteArray(size, 'y'));

        std::vector<std::pair<int, qint64>> actual;
        for (const QString& name : entries())
            actual.emplace_back(LogFiles::sequenceNumber(name).value(), QFileInfo(logFolder() + '/' + name).size());
        std::sort(actual.begin(), actual.end());
        EXPECT_THAT(actual, ElementsAreArray(c.after));
    }
}

TEST_F(LoggerTest, StraysAreNeverCountedNorDeleted)
{
    for (int n = 0; n < 5; ++n)
        fill(n, n == 4 ? kLimit : 1);
    writeFile(logFolder() + "/notes.txt", "mine");
    QDir().mkpath(logFolder() + "/log_7.log");  // a folder, not a log file

    LogFiles files;
    ASSERT_EQ(files.open(logFolder()), LogFiles::OpenResult::opened);
    EXPECT_EQ(files.currentPath(), logFile(5));
    EXPECT_EQ(entries(), (QStringList{"log_1.log", "log_2.log", "log_3.log", "log_4.log", "log_5.log", "log_7.log",
                                      "notes.txt"}));
    EXPECT_TRUE(QFileInfo(logFolder() + "/log_7.log").isDir());
}

TEST_F(LoggerTest, TheLogIsReadableByItsUserAlone)
{
    const testing::ScopedUmask permissive(022);
    for (const bool earlierVersion : {false, true}) {
        SCOPED_TRACE(earlierVersion ? "left open to everyone by an earlier version" : "first run");
        ASSERT_TRUE(logger::closeLog(10s));
        QDir(supportFolder()).removeRecursively();
        if (earlierVersion) {
            fill(0, 10);
            fill(1, kLimit);  // full: the line goes to a new log_2.log
            ASSERT_TRUE(setMode(supportFolder(), 0755) && setMode(logFolder(), 0755) && setMode(logFile(0), 0644) &&
                        setMode(logFile(1), 0666));
        }
        openLog();
        logInfo("a line");
        flush();

        EXPECT_EQ(modeOf(supportFolder()), 0700);
        EXPECT_EQ(modeOf(logFolder()), 0700);
        EXPECT_EQ(entries().size(), earlierVersion ? 3 : 1);
        for (const QString& name : entries()) EXPECT_EQ(modeOf(logFolder() + '/' + name), 0600) << name.toStdString();
    }
}

TEST_F(LoggerTest, ALinkInPlaceOfALogFileIsNeverWrittenThroughNorRemoved)
{
    const QString target = root() + "/elsewhere.txt";
    struct Case {
        const char* name;
        std::vector<std::pair<int, qint64>> before;  // regular log files: number, size
        int link;                                    // the log file a link to target stands in for
        bool targetExists;
        bool linkedOnceOpen;  // put in place of the current file after the log was opened
        int output;           // the log file the line goes to
    };
    const Case cases[] = {
        {"the first file, to a file", {}, 0, true, false, 1},
        {"the first file, to nothing yet", {}, 0, false, false, 1},
        {"the file after a full one", {{0, kLimit}}, 1, true, false, 2},
        {"the file after a full one, beside four more",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, kLimit}},
         5,
         true,
         false,
         6},
        {"the current file, once the log is open", {{0, 10}}, 0, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logFolder()).removeRecursively();
        QFile::remove(target);
        for (const auto& [number, size] : c.before) fill(number, size);
        ASSERT_TRUE(QDir().mkpath(logFolder()));
        if (c.targetExists) {
            writeFile(target, "precious\n");
            ASSERT_TRUE(setMode(target, 0644));
        }
        const auto putLink = [&] {
            QFile::remove(logFile(c.link));
            ASSERT_TRUE(QFile::link(target, logFile(c.link)));
        };
        if (!c.linkedOnceOpen)
            putLink();

        ::testing::internal::CaptureStdout();
        LogFiles files;
        ASSERT_EQ(files.open(logFolder()), LogFiles::OpenResult::opened);
        if (c.linkedOnceOpen)
            putLink();
        files.write("a line\n");
        const std::string printed = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(QFileInfo::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(readFile(target), "precious\n");
            EXPECT_EQ(modeOf(target), 0644);
        }
        EXPECT_TRUE(QFileInfo(logFile(c.link)).isSymLink());
        EXPECT_EQ(files.currentPath(), logFile(c.output));
        EXPECT_EQ(readFile(logFile(c.output)), "a line\n");
        EXPECT_THAT(printed, HasSubstr((logFile(c.link) + " is a symbolic link").toStdString()));
    }
}

TEST_F(LoggerTest, FileNamesFollowTheHistoricPattern)
{
    EXPECT_EQ(LogFiles::sequenceNumber("log_0.log"), 0);
    EXPECT_EQ(LogFiles::sequenceNumber("log_42.log"), 42);
    EXPECT_EQ(LogFiles::sequenceNumber("log_7xlog"), 7);  // the unescaped dot matches any character
    EXPECT_EQ(LogFiles::sequenceNumber("log_1234log"), 123);  // a digit too
    EXPECT_EQ(LogFiles::sequenceNumber("log_1\nlog"), std::nullopt);  // but not a line break
    EXPECT_EQ(LogFiles::sequenceNumber("log_5.log\n"), 5);  // "$" allows one at the very end
    EXPECT_EQ(LogFiles::sequenceNumber("log_.log"), std::nullopt);
    EXPECT_EQ(LogFiles::sequenceNumber("log_1.log.bak"), std::nullopt);
    EXPECT_EQ(LogFiles::sequenceNumber("xlog_1.log"), std::nullopt);
    EXPECT_EQ(LogFiles::sequenceNumber("log_99999999999999999999999.log"), std::nullopt);
}

TEST_F(LoggerTest, NewestLogFileIsTheHighestNumber)
{
    EXPECT_EQ(logger::getLogFilePath(), logFile(0));
    for (int n = 3; n <= 7; ++n)
        fill(n, 1);
    fill(12, 0);
    QFile::remove(logFile(12));
    QDir().mkpath(logFolder() + "/log_20.log");
    // A link is no log file, whatever it points to.
    ASSERT_TRUE(QFile::link(logFile(3), logFile(21)));
    EXPECT_EQ(logger::getLogFilePath(), logFile(7));
}

TEST_F(LoggerTest, LinesFromTheEventLoopArriveCompleteAndInOrderAcrossRotations)
{
    fill(0, kLimit - 1000);
    openLog();
    constexpr int kLines = 20000;
    const QString padding(400, QLatin1Char('p'));
    int next = 0;
    // Log from timer callbacks so that the lines really come from the running event loop.
    QTimer timer;
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (int i = 0; i < 1000 && next < kLines; ++i, ++next)
            logInfo(QStringLiteral("line %1 %2").arg(next).arg(padding));
        if (next == kLines)
            loop.quit();
    });
    timer.start(0);
    loop.exec();
    flush();

    QByteArray all;
    for (const QString& name : entries()) {
        ASSERT_TRUE(LogFiles::sequenceNumber(name).has_value());
        all += readFile(logFolder() + '/' + name);
    }
    EXPECT_GE(entries().size(), 2);
    const QList<QByteArray> lines = all.split('\n');
    int expected = 0;
    for (const QByteArray& line : lines) {
        const int at = line.indexOf("[I] line ");
        if (at < 0)
            continue;
        const QByteArray number = line.mid(at + 9, line.indexOf(' ', at + 9) - at - 9);
        ASSERT_EQ(number.toInt(), expected) << line.left(60).toStdString();
        ASSERT_TRUE(line.endsWith(padding.toLatin1()));
        ++expected;
    }
    EXPECT_EQ(expected, kLines);
}

TEST_F(LoggerTest, AnUnusableFolderLeavesTheLogClosedWithoutFailingAnyone)
{
    writeFile(logFolder(), "a file where the folder should be");
    ::testing::internal::CaptureStdout();
    openLog();
    logError("still fine");
    flush();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr((logFolder() + " is not a directory").toStdString()));
    EXPECT_THAT(printed, HasSubstr("[E] still fine"));
    EXPECT_TRUE(QFileInfo(logFolder()).isFile());
}

TEST_F(LoggerTest, AnUncreatableFolderLeavesTheLogClosed)
{
    writeFile(supportFolder(), "the support folder is a file");
    ::testing::internal::CaptureStdout();
    openLog();
    logInfo("goes nowhere");
    flush();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr("[I] goes nowhere"));
    EXPECT_TRUE(QFileInfo(supportFolder()).isFile());
}

TEST_F(LoggerTest, FailuresAreLoggedInTheApplicationWideWording)
{
    openLog();
    const auto error = std::make_exception_ptr(std::runtime_error("disk on fire"));
    QCoro::waitFor(failure::handle("init", error));
    flush();

    const QString text = QString::fromUtf8(readFile(logFile(0)));
    EXPECT_THAT(text.toStdString(), HasSubstr("[E] Error during init with disk on fire\nstackTrace: #0 0x"));
    // A real trace of the catching site: several frames, one per line, with the callers' names.
    const QString trace = text.section("stackTrace: ", 1);
    EXPECT_GE(trace.count('\n'), 3);
    EXPECT_THAT(trace.toStdString(), HasSubstr("\n#2 0x"));
    EXPECT_THAT(trace.toStdString(), HasSubstr("testing::Test::Run()"));
}

}  // namespace
}  // namespace orvelle
