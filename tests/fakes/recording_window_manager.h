#pragma once

#include "platform/window_manager.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace orvelle::platform::testing {

// The host's window as a run drives it: each step is recorded, and one step can fail as it would
// for a window the host lost.
class RecordingWindowManager : public WindowManager {
public:
    QString failingStep;
    QStringList steps;

    void setContent(QWidget* content) override
    {
        content_.reset(content);
        record(QStringLiteral("setContent"));
    }
    void setMinimumSize(QSize) override { record(QStringLiteral("setMinimumSize")); }
    void resize(QSize) override { record(QStringLiteral("resize")); }
    void center() override { record(QStringLiteral("center")); }
    void show() override { record(QStringLiteral("show")); }
    void raise() override { record(QStringLiteral("raise")); }
    void close() override { record(QStringLiteral("close")); }

    // What the core handed over as the window's content, if anything.
    QWidget* content() const { return content_.get(); }

private:
    std::unique_ptr<QWidget> content_;

    void record(const QString& step)
    {
        steps << step;
        if (step == failingStep)
            throw std::runtime_error("the window is gone");
    }
};

}  // namespace orvelle::platform::testing
