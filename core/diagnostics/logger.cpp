#include "logger.h"

#include "log_files.h"
#include "platform/path_service.h"
#include "platform/private_files.h"
#include "platform/runtime/service_registry.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvelle::logger {
namespace {

constexpr int kStampLength = 23;  // "2024-03-07 09:05:01.042"

struct LogItem {
    QString text;  // the message, or the folder for an open request
    std::shared_ptr<QPromise<void>> opened;  // set for an open request only
    bool closes = false;                     // a close request
    char level = 'I';
    char stamp[kStampLength];
};

// Formats the local time to the millisecond: "2024-03-07 09:05:01.123".
void formatStamp(char* out)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1'000'000));
    std::memcpy(out, text, kStampLength);
}

QByteArray encodeLine(const LogItem& item)
{
    const QByteArray message = item.text.toUtf8();
    QByteArray line;
    line.reserve(kStampLength + 5 + message.size() + 1);
    line.append(item.stamp, kStampLength);
    line.append(" [", 2);
    line.append(item.level);
    line.append("] ", 2);
    line.append(message);
    line.append('\n');
    return line;
}

void printToStdout(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

// The one log writer of the process: a thread that owns the files and takes lines as messages,
// one at a time, in the order they were handed over.
class LogWriter {
public:
    static LogWriter& instance()
    {
        static LogWriter writer;
        return writer;
    }

    ~LogWriter()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    bool started() const { return started_.load(std::memory_order_acquire); }

    void post(LogItem&& item)
    {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(item));
            ++posted_;
            wake = waiting_;
        }
        if (wake)
            wake_.notify_one();
    }

    QFuture<void> open(const QString& folder)
    {
        auto promise = std::make_shared<QPromise<void>>();
        QFuture<void> future = promise->future();
        promise->start();
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
        }
        LogItem item;
        item.text = folder;
        item.opened = std::move(promise);
        post(std::move(item));
        started_.store(true, std::memory_order_release);
        return future;
    }

    // Lines logged from now on go to standard output again; those handed over before still
    // reach the files.
    bool close(std::chrono::milliseconds timeout)
    {
        started_.store(false, std::memory_order_release);
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                return true;
        }
        LogItem item;
        item.closes = true;
        post(std::move(item));
        return flush(timeout);
    }

    bool flush(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = posted_;
        return drained_.wait_for(lock, timeout, [&] { return done_ >= target; });
    }

private:
    void run()
    {
        std::vector<LogItem> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                done_ += batch.size();
                drained_.notify_all();
                batch.clear();
                waiting_ = true;
                wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
                waiting_ = false;
                if (queue_.empty())
                    return;
                batch.swap(queue_);
            }
            for (LogItem& item : batch) {
                if (item.opened) {
                    // The support folder that holds the log holds the history and the reports
                    // waiting to be sent too; every run opens the log, so it is tightened here.
                    platform::private_files::tightenFolder(QFileInfo(item.text).path());
                    files_.open(item.text);
                    item.opened->finish();
                } else if (item.closes) {
                    files_.close();
                } else if (files_.isOpen()) {
                    files_.write(encodeLine(item));
                } else {
                    printToStdout(encodeLine(item));
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::vector<LogItem> queue_;
    std::uint64_t posted_ = 0;
    std::uint64_t done_ = 0;
    bool waiting_ = false;
    bool stopping_ = false;
    std::atomic<bool> started_{false};
    std::thread thread_;
    LogFiles files_;  // touched by the writer thread only
};

void log(char level, const QString& message)
{
    LogItem item;
    item.text = message;
    item.level = level;
    formatStamp(item.stamp);
    LogWriter& writer = LogWriter::instance();
    if (!writer.started()) {
        // Before the log is open nothing reaches a file; the line goes to standard output instead.
        printToStdout(encodeLine(item));
        return;
    }
    writer.post(std::move(item));
}

}  // namespace

QString logFolderPath()
{
    return platform::service<platform::PathService>()->supportFolder() + QStringLiteral("/log");
}

QCoro::Task<> initLogging()
{
    co_await LogWriter::instance().open(logFolderPath());
}

QString getLogFilePath()
{
    const QString folder = logFolderPath();
    std::optional<qint64> newest;
    QString newestName = LogFiles::fileName(0);
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto number = LogFiles::sequenceNumber(entry.fileName());
        // As for the writer, a link is no log file: an issue report would carry what it points to.
        if (entry.isFile() && !entry.isSymLink() && number && (!newest || *number > *newest)) {
            newest = number;
            newestName = entry.fileName();
        }
    }
    return folder + QLatin1Char('/') + newestName;
}

bool flush(std::chrono::milliseconds timeout)
{
    return LogWriter::instance().flush(timeout);
}

bool closeLog(std::chrono::milliseconds timeout)
{
    return LogWriter::instance().close(timeout);
}

}  // namespace orvelle::logger

namespace orvelle {

void logInfo(const QString& message) { logger::log('I', message); }
void logWarning(const QString& message) { logger::log('W', message); }
void logError(const QString& message) { logger::log('E', message); }

}  // namespace orvelle
