// The two storage paths a user waits on: saving a link into a full history (look up the text,
// put, count, drop the oldest, in one transaction on disk) and a change reaching the model a
// screen shows.
#include "fakes/fake_path_service.h"
#include "platform/runtime/service_registry.h"
#include "core/storage/history_models.h"
#include "core/storage/history_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace orvelle;

namespace {

QString gRoot;
std::unique_ptr<HistoryStore> gStore;

HistoryStore& freshStoreWithFullHistory()
{
    gStore.reset();
    QDir(gRoot + QStringLiteral("/support/database")).removeRecursively();
    gStore = QCoro::waitFor(HistoryStore::create());
    for (int i = 0; i < HistoryStore::kHistoryCap; ++i) {
        gStore->saveCreatedLink(CreatedLink{0, QStringLiteral("/seed/%1").arg(i),
                                            QStringLiteral("https://orvelle.app/link?f=seed%1").arg(i),
                                            QDateTime::currentDateTime(), false});
    }
    QCoreApplication::processEvents();
    return *gStore;
}

CreatedLink nextLink(qint64 n)
{
    return CreatedLink{0,
                       QStringLiteral("/Users/someone/Library/CloudStorage/GoogleDrive-someone@example.com/My Drive/"
                                      "Projects/report %1.pdf")
                           .arg(n),
                       QStringLiteral("https://orvelle.app/link?f=Projects%2Freport%20") + QString::number(n) +
                           QStringLiteral(".pdf&p=gdrive"),
                       QDateTime::currentDateTime(), n % 2 == 0};
}

void BM_SaveCreatedLinkOnFullBox(benchmark::State& state)
{
    HistoryStore& store = freshStoreWithFullHistory();
    qint64 n = 0;
    for (auto _ : state) store.saveCreatedLink(nextLink(++n));
    QCoreApplication::processEvents();
    if (store.createdLinkBox.count() != HistoryStore::kHistoryCap)
        state.SkipWithError("the history is not at its cap");
}
BENCHMARK(BM_SaveCreatedLinkOnFullBox)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// From the committed save until the model holds the new row.
void BM_StreamDeliveryAfterChange(benchmark::State& state)
{
    HistoryStore& store = freshStoreWithFullHistory();
    CreatedLinksModel model(store);
    int deliveries = 0;
    QString newest;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        ++deliveries;
        newest = model.index(0).data(LinkHistoryModel::LinkRole).toString();
    });
    qint64 n = 0;
    for (auto _ : state) {
        auto link = nextLink(++n);
        store.saveCreatedLink(link);
        const int before = deliveries;
        const auto start = std::chrono::steady_clock::now();
        const QDeadlineTimer deadline(10'000);
        while (deliveries == before && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto end = std::chrono::steady_clock::now();
        if (deliveries == before || newest != link.createdLink) {
            state.SkipWithError("the change was not delivered");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_StreamDeliveryAfterChange)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gRoot = dir.path();
    platform::ServiceRegistry::instance().set<platform::PathService>(
        std::make_shared<platform::testing::FakePathService>(gRoot));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gStore.reset();
    return 0;
}
