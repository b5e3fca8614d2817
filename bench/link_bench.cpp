// The two link operations a user waits on: making the link of a path inside a known drive, and
// resolving a link that was made on this machine (its path exists here: one probe, then the
// opened-link history entry).
#include "platform/platform_profile.h"
#include "platform/runtime/platform_services.h"
#include "platform/runtime/service_registry.h"
#include "fakes/fake_path_service.h"
#include "core/storage/history_store.h"
#include "core/links/link.h"
#include "core/app/core.h"
#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvelle;

namespace {

QString gRoot;

QString makeFile(const QString& relative)
{
    const QString path = gRoot + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
    return path;
}

void BM_CreateRemoteUriWithGivenDrives(benchmark::State& state)
{
    const QString driveRoot =
        gRoot + QStringLiteral("/home/Library/CloudStorage/GoogleDrive-someone@example.com/My Drive");
    const QString path = makeFile(QStringLiteral(
        "home/Library/CloudStorage/GoogleDrive-someone@example.com/My Drive/Projects/Q3/report final.pdf"));
    link::CreateOptions options;
    options.addNameToLink = true;
    options.cloudDrivePathsMap = CloudDrivePathMap{
        {QStringLiteral("dropbox"), {gRoot + QStringLiteral("/home/Dropbox")}},
        {QStringLiteral("gdrive"), {driveRoot}},
    };
    QString link;
    for (auto _ : state) {
        link = QCoro::waitFor(link::createRemoteUri(path, false, options));
        benchmark::DoNotOptimize(link);
    }
    if (!link.contains(QStringLiteral("&p=")))
        state.SkipWithError("no link was made");
}
BENCHMARK(BM_CreateRemoteUriWithGivenDrives)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CreateLocalPathFromRemoteUriMadeHere(benchmark::State& state)
{
    // Outside every drive and the home folder, so the payload is the path itself.
    const QString path = makeFile(QStringLiteral("shared/Team Notes/plan #2.txt"));
    const QString link = QCoro::waitFor(link::createRemoteUri(path, false, {false, CloudDrivePathMap{}, false, {}}));
    link::LocalFromRemoteResult result;
    for (auto _ : state) {
        result = QCoro::waitFor(link::createLocalPathFromRemoteUri(link));
        benchmark::DoNotOptimize(result);
    }
    if (!result.found || result.localPath != path)
        state.SkipWithError("the link did not resolve to its path");
}
BENCHMARK(BM_CreateLocalPathFromRemoteUriMadeHere)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The history entry every resolved link leaves: the part of the resolve above that is storage.
void BM_SaveOpenedRemoteUri(benchmark::State& state)
{
    const QString path = makeFile(QStringLiteral("shared/Team Notes/plan #2.txt"));
    const QString link = QCoro::waitFor(link::createRemoteUri(path, false, {false, CloudDrivePathMap{}, false, {}}));
    for (auto _ : state) link::saveOpenedRemoteUri(path, link, false);
}
BENCHMARK(BM_SaveOpenedRemoteUri)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gRoot = dir.path();
    auto paths = std::make_shared<platform::testing::FakePathService>(gRoot);
    paths->setHomeFolderOfUser(QStringLiteral("someone"), gRoot + QStringLiteral("/home"));
    auto& registry = platform::ServiceRegistry::instance();
    registry.set<platform::PathService>(paths);
    platform::registerDesktopRules(registry, platform::PlatformProfile{platform::OsFamily::linuxDesktop, 6, {}});
    qputenv("USER", "someone");
    // The run's core, with a settings file of the benchmark's own.
    Core::Options options;
    options.settings.iniPath = gRoot + QStringLiteral("/settings.ini");
    Core core(std::move(options));
    // The run's store, which the link operations reach through `historyStore`.
    const std::unique_ptr<HistoryStore> store = QCoro::waitFor(HistoryStore::create());
    historyStore.point(store.get());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
