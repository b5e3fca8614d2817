// The building blocks of the list screens, on their own in offscreen windows.
#include "ui/widgets/actions_button.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/message_bar.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

namespace orvelle::ui {
namespace {

using namespace std::chrono_literals;

struct ExpanderWindow {
    QWidget window;
    QLabel* above = nullptr;
    ExpandableBox* expander = nullptr;
    QLabel* below = nullptr;

    ExpanderWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        above = new QLabel("above", &window);
        layout->addWidget(above);
        auto* body = new QLabel("the body\non two lines");
        expander = new ExpandableBox(new QLabel("title"), body, &window);
        layout->addWidget(expander);
        below = new QLabel("below", &window);
        layout->addWidget(below);
        layout->addStretch(1);
        window.resize(300, 400);
        window.show();
        QCoreApplication::processEvents();
    }
};

TEST(ExpandableBoxTest, TheHeaderTogglesTheBodyAndOnlyTheBoxGrows)
{
    ExpanderWindow w;
    QSignalSpy changes(w.expander, &ExpandableBox::expandedChanged);
    EXPECT_FALSE(w.expander->isExpanded());
    EXPECT_FALSE(w.expander->body()->isVisible());
    const QRect aboveBefore = w.above->geometry();
    const QRect headerBefore = w.expander->header()->geometry();
    const int closedHeight = w.expander->height();

    QTest::mouseClick(w.expander->header(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.expander->isExpanded());
    EXPECT_TRUE(w.expander->body()->isVisible());
    const int grown = w.expander->height() - closedHeight;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(w.above->geometry(), aboveBefore);
    EXPECT_EQ(w.expander->header()->geometry(), headerBefore);
    EXPECT_EQ(w.below->y(), w.expander->geometry().bottom() + 1 + w.window.layout()->spacing());

    // The keys a button answers close it again.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(w.expander->header(), key);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(w.expander->isExpanded());
    QTest::keyClick(w.expander->header(), Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.expander->isExpanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.expander->height() == closedHeight; }, 5000)) << w.expander->height();
    EXPECT_EQ(changes.size(), 4);

    // Setting the state it already has is no change.
    w.expander->setExpanded(false);
    EXPECT_EQ(changes.size(), 4);
}

TEST(ActionsButtonTest, ItsMenuDropsDownCentredBelowIt)
{
    QWidget window;
    auto* button = new ActionsButton(&window);
    button->move(150, 40);
    button->actionsMenu()->addAction("A much longer first item");
    button->actionsMenu()->addAction("Two");
    window.resize(400, 300);
    window.show();
    QCoreApplication::processEvents();

    const QPoint at = button->menuPosition();
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_EQ(at.y(), onScreen.bottom() + 1);
    const int menuCentre = at.x() + button->actionsMenu()->sizeHint().width() / 2;
    EXPECT_NEAR(menuCentre, onScreen.center().x(), 1);

    button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->actionsMenu()->isVisible(); }, 5000));
    button->actionsMenu()->hide();
}

TEST(MessageBarTest, ShowsAlongTheBottomUntilClosedOrItsTimeIsUp)
{
    QWidget window;
    window.resize(400, 300);
    auto* sibling = new QLabel("page", &window);
    sibling->setGeometry(window.rect());
    MessageBar bar(&window, 3s);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar.isHidden());

    bar.show("Saved");
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.text(), "Saved");
    EXPECT_GT(bar.y(), window.height() / 2);
    EXPECT_LT(bar.geometry().bottom(), window.height());
    EXPECT_LE(bar.geometry().right(), window.width());
    // Above the page, not under it.
    QWidget* onTop = window.childAt(bar.geometry().center());
    EXPECT_TRUE(onTop == &bar || bar.isAncestorOf(onTop));

    // It follows its parent's size.
    window.resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_GT(bar.y(), 250);
    EXPECT_GT(bar.width(), 400);

    bar.show("Saved again");
    EXPECT_EQ(bar.text(), "Saved again");
    bar.closeButton()->click();
    EXPECT_TRUE(bar.isHidden());

    MessageBar brief(&window, 1ms);
    brief.show("Gone soon");
    EXPECT_TRUE(brief.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return brief.isHidden(); }, 5000));
}

}  // namespace
}  // namespace orvelle::ui
