// The cloud providers page against the map the window was opened with.
#include "ui/screens/cloud_provider_screen.h"
#include "core/app/core.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/fading_label.h"
#include "ui/widgets/fading_scroll_view.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orvelle::ui {
namespace {

class CloudProviderScreenTest : public ::testing::Test {
protected:
    // The page reads the cloud drives from the session's state.
    Core session;

    static QStringList names(const QList<CloudProvider>& providers)
    {
        QStringList shown;
        for (const CloudProvider& provider : providers)
            shown << provider.name;
        return shown;
    }

    // The labels of the page a user can see, top to bottom.
    static QStringList visibleTexts(const QWidget& screen)
    {
        QList<const QLabel*> labels;
        for (const QLabel* label : screen.findChildren<QLabel*>())
            if (label->isVisibleTo(&screen) && !label->text().isEmpty())
                labels << label;
        std::stable_sort(labels.begin(), labels.end(), [&screen](const QLabel* a, const QLabel* b) {
            return a->mapTo(&screen, QPoint()).y() < b->mapTo(&screen, QPoint()).y();
        });
        QStringList texts;
        for (const QLabel* label : labels)
            texts << label->text();
        return texts;
    }
};

TEST_F(CloudProviderScreenTest, ProvidersAreOrderedByTheirShownNamesCodeUnitByCodeUnit)
{
    const struct {
        const char* what;
        CloudDrivePathMap drives;
        QStringList expected;
    } cases[] = {
        {"the drive key gdrive is shown as Google Drive", {{"gdrive", {"/g"}}, {"Dropbox", {"/d"}}}, {"Dropbox", "Google Drive"}},
        {"capitals before lower case", {{"nextcloud", {"/n"}}, {"OneDrive", {"/o"}}, {"Box", {"/b"}}}, {"Box", "OneDrive", "nextcloud"}},
        {"a name sorts by its shown name, not its key", {{"gdrive", {"/g"}}, {"Haiku", {"/h"}}, {"Goo", {"/x"}}}, {"Goo", "Google Drive", "Haiku"}},
        {"nothing detected", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(cloudProviders(c.drives)), c.expected);
    }
}

TEST_F(CloudProviderScreenTest, EachBoxOpensToItsRootFoldersInTheOrderTheyWereFound)
{
    appState().cloudDrivePaths = {{"gdrive", {"/home/u/Google Drive/My Drive", "/media/u/Second/My Drive"}},
                                 {"Dropbox", {"/home/u/Dropbox"}}};
    CloudProviderScreen screen;
    screen.resize(600, 500);
    screen.show();
    const QList<ExpandableBox*> boxes = screen.providerBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->header()->findChild<FadingLabel*>()->text(), "Dropbox");
    EXPECT_EQ(boxes[1]->header()->findChild<FadingLabel*>()->text(), "Google Drive");
    for (ExpandableBox* box : boxes)
        EXPECT_FALSE(box->isExpanded());

    boxes[1]->setExpanded(true);
    QStringList folders;
    for (const QLabel* line : boxes[1]->body()->findChildren<QLabel*>())
        folders << line->text();
    EXPECT_EQ(folders, (QStringList{"/home/u/Google Drive/My Drive", "/media/u/Second/My Drive"}));
    // The explanation scrolls with the providers, inside the one fading view.
    auto* view = screen.findChild<FadingSingleChildScrollView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isAncestorOf(screen.findChild<QLabel*>(QStringLiteral("explanation"))));
    EXPECT_TRUE(view->isAncestorOf(boxes[0]));
    EXPECT_TRUE(visibleTexts(screen).indexOf("Cloud providers") == 0);
}

TEST_F(CloudProviderScreenTest, WithoutDrivesThePageExplainsAndSaysNoneWasDetected)
{
    CloudProviderScreen screen;
    screen.resize(600, 500);
    screen.show();
    QApplication::processEvents();
    EXPECT_TRUE(screen.providerBoxes().isEmpty());
    const QStringList texts = visibleTexts(screen);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], "Cloud providers");
    EXPECT_TRUE(texts[1].startsWith("Detected cloud providers are shown here."));
    EXPECT_EQ(texts[2], "No cloud providers detected");
    EXPECT_EQ(texts[3], "Installed and detected cloud providers will be shown here.");
}

TEST_F(CloudProviderScreenTest, ALongListScrollsWithItsExplanation)
{
    for (int i = 0; i < 30; ++i)
        appState().cloudDrivePaths.insert(QStringLiteral("Drive %1").arg(i, 2, 10, QLatin1Char('0')), {"/d"});
    CloudProviderScreen screen;
    screen.resize(600, 400);
    screen.show();
    QApplication::processEvents();
    auto* explanation = screen.findChild<QLabel*>(QStringLiteral("explanation"));
    const int before = explanation->mapTo(&screen, QPoint()).y();
    auto* view = screen.findChild<QScrollArea*>();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_LT(explanation->mapTo(&screen, QPoint()).y(), before);
}

}  // namespace
}  // namespace orvelle::ui
