// The caller's side of logging must stay far below a microsecond while the writer thread is busy
// with the disk, and a burst must land whole and in order however many rotations it causes.
#include "platform/runtime/service_registry.h"
#include "fakes/fake_path_service.h"
#include "core/diagnostics/log_files.h"
#include "core/diagnostics/logger.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace orvelle;
using namespace std::chrono_literals;

namespace {

void openFreshLog()
{
    QDir(logger::logFolderPath()).removeRecursively();
    QCoro::waitFor(logger::initLogging());
}

void BM_LogInfoCallerCost(benchmark::State& state)
{
    openFreshLog();
    const QString message = QStringLiteral("createRemoteUri made a link for /Users/someone/Library/CloudStorage/x");
    for (auto _ : state)
        logInfo(message);
    logger::flush(60s);
}
BENCHMARK(BM_LogInfoCallerCost)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BurstLandsInOrder(benchmark::State& state)
{
    constexpr int kLines = 100'000;
    const QString padding(120, QLatin1Char('.'));
    for (auto _ : state) {
        state.PauseTiming();
        openFreshLog();
        state.ResumeTiming();
        for (int i = 0; i < kLines; ++i)
            logInfo(QStringLiteral("burst %1 %2").arg(i).arg(padding));
        if (!logger::flush(120s)) {
            state.SkipWithError("the writer did not finish the burst");
            return;
        }
        state.PauseTiming();
        // Oldest file first: the numbers rise with time.
        QDir folder(logger::logFolderPath());
        QStringList names = folder.entryList({"log_*.log"}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return *logger::LogFiles::sequenceNumber(a) < *logger::LogFiles::sequenceNumber(b);
        });
        // 100,000 short lines fill about three files, well inside the five that are kept.
        int expected = kLines - 1;
        int landed = 0;
        bool inOrder = true;
        for (auto name = names.crbegin(); name != names.crend(); ++name) {
            QFile file(folder.filePath(*name));
            file.open(QIODevice::ReadOnly);
            QList<QByteArray> lines = file.readAll().split('\n');
            for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
                const int at = line->indexOf("[I] burst ");
                if (at < 0)
                    continue;
                const int number = line->mid(at + 10, line->indexOf(' ', at + 10) - at - 10).toInt();
                inOrder = inOrder && number == expected;
                --expected;
                ++landed;
            }
        }
        state.counters["files"] = static_cast<double>(names.size());
        state.counters["lines_on_disk"] = landed;
        if (!inOrder || landed != kLines)
            state.SkipWithError("lines out of order or missing");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BurstLandsInOrder)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    platform::ServiceRegistry::instance().set<platform::PathService>(
        std::make_shared<platform::testing::FakePathService>(dir.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
