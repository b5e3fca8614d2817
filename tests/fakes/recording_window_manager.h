#pragma once

#include "platform/window_manager.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace orvelle::platform::testing {

// The host's window as start-up drives it: each step is recorded; whatever the host does while
// the core waits for the window to initialise happens inside ensureInitialized; the window
// reports itself ready only if the test lets it, and one step can fail as it would for a window
// the host lost.
class RecordingWindowManager : public WindowManager {
public:
    std::function<QCoro::Task<>()> duringStartUp;
    bool becomesReady = true;
    QString failingStep;
    QStringList steps;

    QCoro::Task<> ensureInitialized() override
    {
        co_await record(QStringLiteral("ensureInitialized"));
        if (duringStartUp) {
            auto work = duringStartUp();
            co_await std::move(work);
        }
    }
    void waitUntilReadyToShow(std::function<void()> callback) override
    {
        steps << QStringLiteral("waitUntilReadyToShow");
        if (becomesReady)
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(callback));
    }
    void setTitleBarStyle(TitleBarStyle, bool) override { steps << QStringLiteral("setTitleBarStyle"); }
    QCoro::Task<> setMinimumSize(QSize) override { return record(QStringLiteral("setMinimumSize")); }
    QCoro::Task<> setSize(QSize) override { return record(QStringLiteral("setSize")); }
    QCoro::Task<> center() override { return record(QStringLiteral("center")); }
    QCoro::Task<> show() override { return record(QStringLiteral("show")); }
    QCoro::Task<> focus() override { return record(QStringLiteral("focus")); }
    QCoro::Task<> setPreventClose(bool) override { return record(QStringLiteral("setPreventClose")); }
    QCoro::Task<> setSkipTaskbar(bool) override { return record(QStringLiteral("setSkipTaskbar")); }
    QCoro::Task<> destroy() override { return record(QStringLiteral("destroy")); }
    void setContent(QWidget* content) override
    {
        steps << QStringLiteral("setContent");
        content_.reset(content);
    }

    // What the core handed over as the window's content, if anything.
    QWidget* content() const { return content_.get(); }

private:
    std::unique_ptr<QWidget> content_;

    QCoro::Task<> record(QString step)
    {
        steps << step;
        if (step == failingStep)
            throw std::runtime_error("the window is gone");
        co_return;
    }
};

}  // namespace orvelle::platform::testing
