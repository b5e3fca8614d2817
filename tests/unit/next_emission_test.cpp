#include "platform/runtime/next_emission.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvelle::platform {
namespace {

class Emitter : public QObject {
    Q_OBJECT
signals:
    void changed();
};

void turnEventLoop()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A process's state and its end often come in one turn of the event loop. A wait that wakes
// and is replaced by the next one must hear neither emission twice nor anything after it is
// over (with QCoro's signal awaiter, the second emission reached the freed first wait).
TEST(NextEmissionTest, EmissionsInOneTurnWakeTheWaitOnceAndNeverAWaitThatIsOver)
{
    Emitter emitter;
    int wakes = 0;
    bool emittedEach = true;
    auto waiting = [&]() -> QCoro::Task<> {
        for (int round = 0; round < 2; ++round) {
            auto next = nextEmission(&emitter, &Emitter::changed);
            emittedEach = emittedEach && co_await next;
            ++wakes;
        }
    };
    QCoro::Task<> task = waiting();
    emit emitter.changed();
    emit emitter.changed();
    // Never inside the emission.
    EXPECT_EQ(wakes, 0);
    turnEventLoop();
    EXPECT_EQ(wakes, 1);
    emit emitter.changed();
    turnEventLoop();
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(emittedEach);
    EXPECT_TRUE(task.isReady());
}

TEST(NextEmissionTest, WithoutTheSignalTheWaitEndsAtItsTimeout)
{
    Emitter emitter;
    std::optional<bool> emitted;
    auto waiting = [&]() -> QCoro::Task<> {
        auto next = nextEmission(&emitter, &Emitter::changed, std::chrono::milliseconds(20));
        emitted = co_await next;
    };
    QCoro::Task<> task = waiting();
    QElapsedTimer clock;
    clock.start();
    while (!emitted && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(emitted.has_value());
    EXPECT_FALSE(*emitted);
    // An emission after the end reaches nothing.
    emit emitter.changed();
    turnEventLoop();
}

}  // namespace
}  // namespace orvelle::platform

#include "next_emission_test.moc"
