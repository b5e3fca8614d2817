// Saves relinked paths and created links in an endless burst into the history database below the
// folder given as its only argument, printing each number once both saves have returned. The
// crash test kills it with SIGKILL in the middle and then checks what it printed against the file.
#include "platform/runtime/service_registry.h"
#include "fakes/fake_path_service.h"
#include "core/storage/history_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <memory>

using namespace orvelle;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <root folder>\n", argv[0]);
        return 2;
    }
    platform::ServiceRegistry::instance().set<platform::PathService>(
        std::make_shared<platform::testing::FakePathService>(QString::fromLocal8Bit(argv[1])));
    const std::unique_ptr<HistoryStore> store = QCoro::waitFor(HistoryStore::create());

    constexpr qint64 kStart = 1'700'000'000'000;
    for (int i = 1; i <= 1'000'000; ++i) {
        store->saveRelinkedPath(
            RelinkedPath{0, QStringLiteral("/burst/%1").arg(i), QStringLiteral("/local/%1").arg(i)});
        store->saveCreatedLink(CreatedLink{0, QStringLiteral("/burst/%1").arg(i),
                                           QStringLiteral("https://orvelle.app/link?f=%1").arg(i),
                                           QDateTime::fromMSecsSinceEpoch(kStart + i), i % 2 == 0});
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
