// The settings page against the real settings store and a real history store in a temporary
// folder, driven with the pointer and the keyboard as a user drives it.
#include "link_fixture.h"
#include "core/settings/notifiers.h"
#include "core/settings/settings.h"
#include "ui/screens/file_extensions_list.h"
#include "ui/l10n/window_texts.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/main_window_content.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/switch_button.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvelle::ui {
namespace {

constexpr int kWaitMs = 10000;

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kWaitMs);
}

QStringList buttonTexts(const FileExtensionsListWidget& list)
{
    QStringList texts;
    for (const QToolButton* button : list.extensionButtons()) texts << button->text();
    return texts;
}

QStringList storedExtensions()
{
    QStringList texts;
    for (const OpenWithFileExtension& entry : historyStore->openWithFileExtensions())
        texts << entry.fileExtension.value_or(QString());
    return texts;
}

QToolButton* buttonFor(const FileExtensionsListWidget& list, const QString& extension)
{
    for (QToolButton* button : list.extensionButtons()) {
        if (button->text() == extension)
            return button;
    }
    return nullptr;
}

// What the user picks in an extension's drop-down menu: its one item.
QAction* deleteItemOf(const QToolButton* button)
{
    const QList<QAction*> items = button->menu()->actions();
    EXPECT_EQ(items.size(), 1);
    return items.value(0);
}

class SettingsScreenTest : public testing::LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        loadSettings();
    }

    std::unique_ptr<SettingsScreen> makeScreen()
    {
        auto screen = std::make_unique<SettingsScreen>(notifier, *historyStore);
        screen->resize(640, 900);
        screen->show();
        return screen;
    }

    // What a later run reads: the store's file, through a store of its own.
    static QVariant persisted(const char* key)
    {
        settings::prefs().sync();
        return QSettings(settings::prefs().fileName(), QSettings::IniFormat).value(QString::fromLatin1(key));
    }

    static QStringList persistedKeys()
    {
        settings::prefs().sync();
        return QSettings(settings::prefs().fileName(), QSettings::IniFormat).allKeys();
    }

    // Up and Down on the focused box, as a user chooses without opening it.
    static void choose(QComboBox* box, int index)
    {
        box->setFocus();
        while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    }

    // Types into the add dialog and ends it the way the test says.
    enum class Ending { ok, enter, close };
    static void addThroughDialog(FileExtensionsListWidget& list, const QString& typed, Ending ending)
    {
        QPointer<AddFileExtensionDialog> dialog = list.openAddDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->isVisible());
        QTest::keyClicks(dialog->inputBox(), typed);
        switch (ending) {
            case Ending::ok:
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
                break;
            case Ending::enter:
                QTest::keyClick(dialog->inputBox(), Qt::Key_Return);
                break;
            case Ending::close:
                QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
                break;
        }
        // Closed either way, and gone with it.
        EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    }

    SettingsStateNotifier notifier;
};

TEST(FileExtensionNormalisationTest, PutsALeadingDotAndLowerCaseAndTrimsNothing)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"EXE", ".exe"},      {".Pdf", ".pdf"}, {"", "."},          {" a", ". a"},
        {"tar.GZ", ".tar.gz"}, {"..x", "..x"},  {"sh ", ".sh "},    {".", "."},
        {"ÄPP", ".äpp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(normalizedFileExtension(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
    }
}

TEST_F(SettingsScreenTest, TheChoicesNameTheDesktopsFileManagerInOrder)
{
    const struct {
        platform::OsFamily desktop;
        QStringList choices;
    } cases[] = {
        {platform::OsFamily::linuxDesktop, {"Application", "File manager", "\"Open with\" dialog"}},
        {platform::OsFamily::macOS, {"Application", "Finder", "\"Open with\" dialog"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choices[1].toStdString());
        useProfile(c.desktop, 0, root());
        const auto screen = makeScreen();
        QStringList shown;
        for (int i = 0; i < screen->openFilesWithBox()->count(); ++i) shown << screen->openFilesWithBox()->itemText(i);
        EXPECT_EQ(shown, c.choices);
    }
}

TEST_F(SettingsScreenTest, ThePageShowsWhatTheProcessHoldsWithTheStoredDefaultsForUnsetValues)
{
    settings::prefs().setValue(settings::kOpenFilesWith, QStringLiteral("openWithDialog"));
    settings::prefs().setValue(settings::kShowNotificationOnOpen, false);
    settings::prefs().setValue(settings::kAddNameToLink, true);
    loadSettings();
    const auto screen = makeScreen();
    EXPECT_EQ(screen->openFilesWithBox()->currentIndex(), 2);
    EXPECT_EQ(screen->extensionList(), nullptr);
    EXPECT_EQ(screen->downloadProtectionSwitch(), nullptr);
    const struct {
        const char* key;
        bool on;
    } expected[] = {
        {settings::kShowNotificationOnCreate, true}, {settings::kShowNotificationOnOpen, false},
        {settings::kAddNameToLink, true},            {settings::kCopyLocalPathOnMultiLink, true},
        {settings::kAnonymTelemetry, false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        ASSERT_NE(screen->switchFor(e.key), nullptr);
        EXPECT_EQ(screen->switchFor(e.key)->isChecked(), e.on);
    }

    // The cards in their order, each switch named by its card's title for assistive technology.
    QStringList names;
    for (const SwitchButton* button : screen->findChildren<SwitchButton*>()) names << button->accessibleName();
    EXPECT_EQ(names, (QStringList{"Create notification", "Open notification", "Show name preview in link",
                                  "Copy local path on multi linking", "Send anonymous telemetry data"}));
    // Nothing was written by showing them.
    EXPECT_EQ(persistedKeys(), (QStringList{settings::kAddNameToLink, settings::kOpenFilesWith,
                                            settings::kShowNotificationOnOpen}));
}

TEST_F(SettingsScreenTest, EachSwitchChangesItsSettingForThisRunAndTheNext)
{
    const struct {
        const char* key;
        std::optional<bool> AppState::*copy;
    } rows[] = {
        {settings::kAllowFileOpenInDownloadDirectory, &AppState::allowFileOpenInDownloadDirectory},
        {settings::kShowNotificationOnCreate, &AppState::showNotificationOnCreate},
        {settings::kShowNotificationOnOpen, &AppState::showNotificationOnOpen},
        {settings::kAddNameToLink, &AppState::addNameToLink},
        {settings::kCopyLocalPathOnMultiLink, &AppState::copyLocalPathOnMultiLink},
        {settings::kAnonymTelemetry, &AppState::anonymTelemetry},
    };
    const auto screen = makeScreen();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        SwitchButton* button = screen->switchFor(row.key);
        ASSERT_NE(button, nullptr);
        const bool before = (appState().*row.copy).value();
        EXPECT_EQ(button->isChecked(), before);

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(appState().*row.copy, !before);
        EXPECT_EQ(button->isChecked(), !before);
        EXPECT_EQ(persisted(row.key).toBool(), !before);

        // The keyboard does the same: the switch takes the focus by Tab and Space flips it back.
        EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(appState().*row.copy, before);
        EXPECT_EQ(persisted(row.key).toBool(), before);
    }
}

TEST_F(SettingsScreenTest, AChangeMadeElsewhereShowsAtOnce)
{
    const auto screen = makeScreen();
    notifier.updateShowNotificationOnOpen(false);
    EXPECT_FALSE(screen->switchFor(settings::kShowNotificationOnOpen)->isChecked());
    notifier.updateAllowFileOpenInDownloadDirectory(true);
    EXPECT_TRUE(screen->downloadProtectionSwitch()->isChecked());
    notifier.updateOpenFilesWith(FileOpenType::openInExplorer);
    EXPECT_EQ(screen->openFilesWithBox()->currentIndex(), 1);
    EXPECT_EQ(screen->extensionList(), nullptr);
}

TEST_F(SettingsScreenTest, EachSwitchFollowsItsPropertyChangedElsewhereWithoutThePageBeingBuiltAgain)
{
    const auto screen = makeScreen();
    const QList<SwitchButton*> switches = screen->findChildren<SwitchButton*>();
    QStringList keys;
    for (const SwitchButton* button : switches) keys << button->objectName();
    EXPECT_EQ(keys, (QStringList{settings::kAllowFileOpenInDownloadDirectory, settings::kShowNotificationOnCreate,
                                 settings::kShowNotificationOnOpen, settings::kAddNameToLink,
                                 settings::kCopyLocalPathOnMultiLink, settings::kAnonymTelemetry}));
    const QPointer<FileExtensionsListWidget> list = screen->extensionList();
    const QPointer<QComboBox> box = screen->openFilesWithBox();

    for (SwitchButton* button : switches) {
        const QByteArray key = button->objectName().toLatin1();
        SCOPED_TRACE(key.constData());
        const QPointer<SwitchButton> same = button;
        const bool before = button->isChecked();
        ASSERT_EQ(notifier.property(key).toBool(), before);

        // Another part of the window changes the setting through its property.
        QSignalSpy changes(&notifier, &SettingsStateNotifier::changed);
        ASSERT_TRUE(notifier.setProperty(key, !before));
        ASSERT_TRUE(same);
        EXPECT_EQ(screen->switchFor(key), same.data());
        EXPECT_EQ(same->isChecked(), !before);
        // The switch following it is no second change.
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(persisted(key).toBool(), !before);

        ASSERT_TRUE(notifier.setProperty(key, before));
        EXPECT_EQ(same->isChecked(), before);
    }
    EXPECT_EQ(screen->findChildren<SwitchButton*>(), switches);
    EXPECT_EQ(screen->extensionList(), list.data());
    EXPECT_EQ(screen->openFilesWithBox(), box.data());
}

// The controls Tab reaches on the page's cards, from the open mode box on, in the order it
// reaches them.
QList<QWidget*> tabOrderFrom(QWidget* first)
{
    const QWidget* cards = first->parentWidget()->parentWidget();
    QList<QWidget*> order{first};
    for (QWidget* next = first->nextInFocusChain(); next != first; next = next->nextInFocusChain()) {
        if (cards->isAncestorOf(next) && next->isVisible() && (next->focusPolicy() & Qt::TabFocus))
            order << next;
    }
    return order;
}

// Where each stands, read line by line: top to bottom, then left to right.
QStringList outOfReadingOrder(const QList<QWidget*>& order, const QWidget* page)
{
    QStringList wrong;
    for (qsizetype i = 1; i < order.size(); ++i) {
        const QPoint before = order[i - 1]->mapTo(page, QPoint(0, 0));
        const QPoint after = order[i]->mapTo(page, QPoint(0, 0));
        if (after.y() < before.y() || (after.y() == before.y() && after.x() <= before.x()))
            wrong << order[i - 1]->accessibleName() + QStringLiteral(" then ") + order[i]->accessibleName();
    }
    return wrong;
}

TEST_F(SettingsScreenTest, TabFollowsTheReadingOrderAndEachControlIsLabelledByItsTitle)
{
    const auto screen = makeScreen();
    QComboBox* box = screen->openFilesWithBox();
    FileExtensionsListWidget* list = screen->extensionList();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->showsProgress());
    QList<QWidget*> order = tabOrderFrom(box);
    EXPECT_EQ(outOfReadingOrder(order, screen.get()), QStringList());
    ASSERT_GT(order.size(), 1);
    EXPECT_EQ(order[1], list->extensionButtons().value(0));

    // A button the list makes later takes its place in the order too.
    OpenWithFileExtension added{0, QStringLiteral(".aaa")};
    historyStore->saveOpenWithFileExtension(added);
    ASSERT_TRUE(waitFor([&] { return buttonTexts(*list).contains(".aaa"); }));
    order = tabOrderFrom(box);
    EXPECT_EQ(outOfReadingOrder(order, screen.get()), QStringList());
    EXPECT_TRUE(order.contains(buttonFor(*list, ".aaa")));

    // A screen reader names the box by the title beside it, not by the choice it shows.
    QStringList labelsOfBox;
    for (const QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->buddy() == box)
            labelsOfBox << label->text();
    }
    EXPECT_EQ(labelsOfBox, QStringList{"Open files with"});
    for (SwitchButton* button : screen->findChildren<SwitchButton*>()) {
        const QLabel* label = nullptr;
        for (const QLabel* candidate : screen->findChildren<QLabel*>()) {
            if (candidate->buddy() == button)
                label = candidate;
        }
        ASSERT_NE(label, nullptr) << button->accessibleName().toStdString();
        EXPECT_EQ(label->text(), button->accessibleName());
    }
}

TEST_F(SettingsScreenTest, TheExtensionListAndTheProtectionSwitchComeAndGoWithTheOpenMode)
{
    const auto screen = makeScreen();
    QComboBox* box = screen->openFilesWithBox();
    QPointer<FileExtensionsListWidget> list = screen->extensionList();
    ASSERT_TRUE(list);
    ASSERT_NE(screen->downloadProtectionSwitch(), nullptr);
    // The defaults were seeded for the first list, in the stream's order.
    EXPECT_EQ(buttonTexts(*list), storedExtensions());
    EXPECT_EQ(buttonTexts(*list).value(0), ".apk");
    EXPECT_TRUE(buttonTexts(*list).contains(".sh"));
    EXPECT_FALSE(list->showsProgress());
    // Something of the user's own, to see it again later.
    deleteItemOf(buttonFor(*list, ".sh"))->trigger();
    ASSERT_TRUE(waitFor([&] { return !buttonTexts(*list).contains(".sh"); }));

    for (const auto& [index, mode, name] :
         {std::tuple{1, FileOpenType::openInExplorer, "openInExplorer"},
          std::tuple{2, FileOpenType::openWithDialog, "openWithDialog"}}) {
        SCOPED_TRACE(name);
        choose(box, index);
        EXPECT_EQ(appState().openFilesWith, mode);
        EXPECT_EQ(persisted(settings::kOpenFilesWith).toString(), QString::fromLatin1(name));
        // Gone at once, and with it its subscription to the store.
        EXPECT_TRUE(list.isNull());
        EXPECT_EQ(screen->extensionList(), nullptr);
        EXPECT_EQ(screen->downloadProtectionSwitch(), nullptr);
        EXPECT_EQ(screen->switchFor(settings::kAllowFileOpenInDownloadDirectory), nullptr);
    }

    choose(box, 0);
    EXPECT_EQ(appState().openFilesWith, FileOpenType::openInApp);
    EXPECT_EQ(persisted(settings::kOpenFilesWith).toString(), QStringLiteral("openInApp"));
    list = screen->extensionList();
    ASSERT_TRUE(list);
    EXPECT_NE(screen->downloadProtectionSwitch(), nullptr);
    EXPECT_EQ(buttonTexts(*list), storedExtensions());
    EXPECT_FALSE(buttonTexts(*list).contains(".sh"));
}

TEST_F(SettingsScreenTest, ChoosingTheModeAlreadyHeldWritesNothing)
{
    const auto screen = makeScreen();
    int changes = 0;
    QObject::connect(&notifier, &SettingsStateNotifier::changed, [&] { ++changes; });
    QPointer<FileExtensionsListWidget> list = screen->extensionList();
    // What the box says when the user picks the selected entry again from its drop-down.
    emit screen->openFilesWithBox()->activated(0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(persistedKeys(), QStringList());
    // The list was not built again either.
    EXPECT_EQ(screen->extensionList(), list.data());
}

TEST_F(SettingsScreenTest, AddedExtensionsAreStoredNormalisedByOkOrEnterAndNotByClose)
{
    const auto screen = makeScreen();
    FileExtensionsListWidget& list = *screen->extensionList();
    const struct {
        const char* typed;
        Ending ending;
        const char* shown;  // nullptr: nothing added
    } cases[] = {
        {"ISO", Ending::ok, ".iso"},   {".Pdf", Ending::enter, ".pdf"}, {"", Ending::ok, "."},
        {" a", Ending::enter, ". a"},  {"zip", Ending::close, nullptr}, {"", Ending::close, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\" " +
                     (c.ending == Ending::ok ? "OK" : c.ending == Ending::enter ? "Enter" : "Close"));
        const QStringList before = storedExtensions();
        addThroughDialog(list, QString::fromUtf8(c.typed), c.ending);
        if (!c.shown) {
            QTest::qWait(50);
            EXPECT_EQ(storedExtensions(), before);
            EXPECT_EQ(buttonTexts(list), before);
            continue;
        }
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_TRUE(storedExtensions().contains(shown));
        ASSERT_TRUE(waitFor([&] { return buttonTexts(list).contains(shown); }));
        EXPECT_EQ(buttonTexts(list), storedExtensions());
        EXPECT_EQ(storedExtensions().size(), before.size() + 1);
    }
    // One already listed stays once, whatever its case.
    const QStringList before = storedExtensions();
    addThroughDialog(list, QStringLiteral(".ISO"), Ending::ok);
    EXPECT_EQ(storedExtensions(), before);
}

TEST_F(SettingsScreenTest, TheDialogHasItsTitlePlaceholderAndCloseBeforeOk)
{
    const auto screen = makeScreen();
    QPointer<AddFileExtensionDialog> dialog = screen->extensionList()->openAddDialog();
    EXPECT_EQ(dialog->windowTitle(), "Add file extension");
    EXPECT_EQ(dialog->inputBox()->placeholderText(), "Write extension here e.g. exe");
    EXPECT_EQ(dialog->inputBox()->text(), QString());
    EXPECT_EQ(dialog->closeButton()->text(), "Close");
    EXPECT_EQ(dialog->okButton()->text(), "OK");
    EXPECT_LT(dialog->closeButton()->x(), dialog->okButton()->x());
    dialog->reject();
}

TEST_F(SettingsScreenTest, StandardLabelsComeFromQtsOwnCatalogueInTheActiveLanguage)
{
    const struct {
        const char* language;
        const char* remove;
        const char* close;
        const char* ok;
    } cases[] = {
        {"de", "Löschen", "Schließen", "OK"},
        {"es", "Borrar", "Cerrar", "Aceptar"},
        {"en", "Delete", "Close", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        l10n::installStandardLabels(QString::fromLatin1(c.language));
        const auto screen = makeScreen();
        FileExtensionsListWidget& list = *screen->extensionList();
        ASSERT_FALSE(list.extensionButtons().isEmpty());
        EXPECT_EQ(deleteItemOf(list.extensionButtons().first())->text(), QString::fromUtf8(c.remove));
        QPointer<AddFileExtensionDialog> dialog = list.openAddDialog();
        EXPECT_EQ(dialog->closeButton()->text(), QString::fromUtf8(c.close));
        EXPECT_EQ(dialog->okButton()->text(), QString::fromUtf8(c.ok));
        dialog->reject();
    }
}

TEST_F(SettingsScreenTest, DeletingEveryExtensionLeavesAnEmptyListWithItsAddButtonForGood)
{
    const auto screen = makeScreen();
    FileExtensionsListWidget& list = *screen->extensionList();
    while (!list.extensionButtons().isEmpty()) {
        QToolButton* first = list.extensionButtons().first();
        const QString extension = first->text();
        // The button's menu opens on a click and holds the one item.
        EXPECT_EQ(first->popupMode(), QToolButton::InstantPopup);
        deleteItemOf(first)->trigger();
        ASSERT_TRUE(waitFor([&] { return !buttonTexts(list).contains(extension); })) << extension.toStdString();
        EXPECT_FALSE(storedExtensions().contains(extension));
    }
    EXPECT_TRUE(storedExtensions().isEmpty());
    EXPECT_TRUE(list.addButton()->isVisibleTo(&list));

    // Shown again, in a new window, the defaults do not come back.
    screen->close();
    const auto again = makeScreen();
    EXPECT_TRUE(again->extensionList()->extensionButtons().isEmpty());
    EXPECT_TRUE(historyStore->getOpenWithFileExtensions().isEmpty());
    // And the list still takes new ones.
    addThroughDialog(*again->extensionList(), QStringLiteral("bat"), Ending::enter);
    EXPECT_TRUE(waitFor([&] { return buttonTexts(*again->extensionList()) == QStringList{".bat"}; }));
}

TEST_F(SettingsScreenTest, TheRingShowsUntilTheFirstListArrives)
{
    historyStore->database().change("ALTER TABLE OpenWithFileExtension RENAME TO Elsewhere");
    const auto screen = makeScreen();
    FileExtensionsListWidget& list = *screen->extensionList();
    EXPECT_TRUE(list.showsProgress());
    EXPECT_TRUE(list.findChild<ProgressRing*>()->isVisibleTo(&list));
    EXPECT_FALSE(list.addButton()->isVisibleTo(&list));

    historyStore->database().change("ALTER TABLE Elsewhere RENAME TO OpenWithFileExtension");
    historyStore->saveOpenWithFileExtension(OpenWithFileExtension{0, QStringLiteral(".zip")});
    ASSERT_TRUE(waitFor([&] { return !list.showsProgress(); }));
    EXPECT_FALSE(list.findChild<ProgressRing*>()->isVisibleTo(&list));
    EXPECT_TRUE(list.addButton()->isVisibleTo(&list));
    EXPECT_TRUE(buttonTexts(list).contains(".zip"));
    EXPECT_EQ(buttonTexts(list), storedExtensions());
}

TEST(FlowLayoutTest, WrapsItemsIntoLinesWithItsGapsAndAsksForTheHeightItNeeds)
{
    QWidget block;
    auto* flow = new FlowLayout(8, 8, &block);
    QList<QWidget*> items;
    for (int i = 0; i < 5; ++i) {
        auto* item = new QWidget;
        item->setFixedSize(50, 20);
        flow->addWidget(item);
        items << item;
    }
    // 3 fit on a line of 170 (50 + 8 + 50 + 8 + 50 = 166), the other 2 go below.
    EXPECT_EQ(flow->heightForWidth(170), 20 + 8 + 20);
    EXPECT_EQ(flow->heightForWidth(1000), 20);
    EXPECT_EQ(flow->heightForWidth(10), 5 * 20 + 4 * 8);
    flow->setGeometry(QRect(0, 0, 170, 48));
    EXPECT_EQ(items[2]->geometry(), QRect(116, 0, 50, 20));
    EXPECT_EQ(items[3]->geometry(), QRect(0, 28, 50, 20));
    // Moved to the front, the last one is laid out first.
    flow->insertWidget(0, items[4]);
    flow->setGeometry(QRect(0, 0, 170, 48));
    EXPECT_EQ(items[4]->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(items[0]->geometry(), QRect(58, 0, 50, 20));
    EXPECT_EQ(flow->count(), 5);
}

}  // namespace
}  // namespace orvelle::ui
