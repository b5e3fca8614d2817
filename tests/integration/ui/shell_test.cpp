#include "core/app/core.h"
#include "core/app/window_content.h"
#include "fakes/fake_portal_settings.h"
#include "fakes/fake_url_opener.h"
#include "core/models/app_state.h"
#include "platform/linux/appearance/portal_appearance.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "private_bus.h"
#include "core/storage/history_store.h"
#include "core/storage/object_database.h"
#include "ui/l10n/window_texts.h"
#include "ui/screens/list_screen.h"
#include "ui/shell/main_window_content.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"
#include "ui/theme/theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace orvelle::ui {
namespace {

using platform::OsFamily;

// The pane's entries from top to bottom, as the user reads them.
QStringList paneTexts(const Root& root)
{
    QStringList shown;
    for (auto* button : root.findChild<QWidget*>(QStringLiteral("pane"))->findChildren<QAbstractButton*>())
        shown << button->text();
    return shown;
}

// The pane in each language, through the window's real catalogues.
const struct {
    const char* language;
    QStringList entries;
} kPaneCases[] = {
    {"en",
     {"Last created links", "Last opened links", "Relinked paths", "Cloud providers", "Settings", "Help", "Changelog",
      "About", "made by Tollan"}},
    {"de",
     {"Zuletzt erstellte Links", "Zuletzt geöffnete Links", "Verknüpfte Pfade", "Cloud-Anbieter", "Einstellungen",
      "Hilfe", "Änderungen", "Über", "von Tollan"}},
    {"es",
     {"Últimos enlaces creados", "Últimos enlaces abiertos", "Caminos reenlazados", "Proveedores de nube",
      "Configuración", "Ayuda", "Registro de cambios", "Acerca de", "hecho por Tollan"}},
};

// The shell reads the window's requests from the session's state.
class ShellTest : public ::testing::Test {
protected:
    Core session;
};

TEST_F(ShellTest, ThePaneListsItsEntriesInOrderInTheLanguageOfTheInstalledTexts)
{
    for (const auto& [language, entries] : kPaneCases) {
        SCOPED_TRACE(language);
        l10n::installWindowTexts(QString::fromLatin1(language));
        Root root({});
        EXPECT_EQ(paneTexts(root), entries);
    }
    l10n::installWindowTexts(QStringLiteral("en"));
}

TEST_F(ShellTest, PickingAnEntryShowsItsScreenAndEndsTheOneBefore)
{
    QList<int> made;
    Root root([&made](int index) {
        made << index;
        auto* screen = new QLabel(QString::number(index));
        return screen;
    });
    ASSERT_EQ(made, QList<int>{kCreatedLinksIndex});
    EXPECT_TRUE(root.entry(kCreatedLinksIndex)->isChecked());

    QPointer<QWidget> first = root.screen();
    QTest::mouseClick(root.entry(kAboutIndex), Qt::LeftButton);
    EXPECT_EQ(root.selectedIndex(), kAboutIndex);
    EXPECT_TRUE(root.entry(kAboutIndex)->isChecked());
    EXPECT_FALSE(root.entry(kCreatedLinksIndex)->isChecked());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(qobject_cast<QLabel*>(root.screen())->text(), "6");

    // Asked for the page it shows, it keeps the screen as it is, state and all.
    root.select(kAboutIndex);
    EXPECT_EQ(made, (QList<int>{kCreatedLinksIndex, kAboutIndex}));
}

TEST_F(ShellTest, ASwitchAskedForWhileADialogIsOpenWaitsUntilTheUserClosesIt)
{
    QPointer<QDialog> dialog;
    Root root([&dialog](int index) -> QWidget* {
        auto* screen = new QLabel(QString::number(index));
        if (index == kAboutIndex)
            dialog = new QDialog(screen);
        return screen;
    });
    root.show();
    QTest::mouseClick(root.entry(kAboutIndex), Qt::LeftButton);
    ASSERT_FALSE(dialog.isNull());
    dialog->open();
    const QPointer<QWidget> about = root.screen();

    // A notification click asks for the settings while the user is still in the dialog.
    root.select(kSettingsIndex);
    EXPECT_EQ(root.screen(), about);
    EXPECT_FALSE(dialog.isNull());
    EXPECT_TRUE(root.entry(kAboutIndex)->isChecked());

    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return about.isNull(); }, 10000));
    EXPECT_EQ(qobject_cast<QLabel*>(root.screen())->text(), QString::number(kSettingsIndex));
    EXPECT_TRUE(root.entry(kSettingsIndex)->isChecked());
}

TEST_F(ShellTest, AScreenReaderReadsThePaneAsPageTabsAndSwitchesPagesThroughThem)
{
    Root root([](int index) -> QWidget* { return new QLabel(QString::number(index)); });
    root.show();
    const struct {
        int index;
        const char* name;
    } tabs[] = {{kCreatedLinksIndex, "Last created links"}, {kSettingsIndex, "Settings"}, {kAboutIndex, "About"}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.name);
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(root.entry(tab.index));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->role(), QAccessible::PageTab);
        EXPECT_EQ(entry->text(QAccessible::Name), tab.name);
        QAccessibleActionInterface* actions = entry->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(qobject_cast<QLabel*>(root.screen())->text(), QString::number(tab.index));
        EXPECT_TRUE(entry->state().selected);
        for (const auto& other : tabs) {
            if (other.index != tab.index) {
                EXPECT_FALSE(QAccessible::queryAccessibleInterface(root.entry(other.index))->state().selected);
            }
        }
    }
}

TEST_F(ShellTest, ADropAsksForLocalPathsAndLinksOnly)
{
    const struct {
        const char* name;
        QList<QUrl> urls;
        QString text;
        QStringList request;
    } cases[] = {
        {"files and folders",
         {QUrl::fromLocalFile("/home/u/Dropbox/a b.txt"), QUrl::fromLocalFile("/home/u/Dropbox/folder")},
         {},
         {"/home/u/Dropbox/a b.txt", "/home/u/Dropbox/folder"}},
        {"a dragged web link", {QUrl("https://orvelle.app/link?p=x&f=a")}, {}, {"https://orvelle.app/link?p=x&f=a"}},
        {"other schemes stay out", {QUrl("ftp://host/x"), QUrl("javascript:alert(1)")}, {}, {}},
        {"links as text", {}, " https://orvelle.app/link?p=x \norvelle://link/?p=y\nsome words", {"https://orvelle.app/link?p=x", "orvelle://link/?p=y"}},
        {"plain text", {}, "/home/u/not/a/link", {}},
    };
    for (const auto& [name, urls, text, request] : cases) {
        SCOPED_TRACE(name);
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        EXPECT_EQ(dropRequest(data), request);
    }
}

TEST_F(ShellTest, StandardLabelsComeFromQtsOwnTranslations)
{
    const struct {
        const char* language;
        const char* cancel;
        const char* close;
    } cases[] = {{"de", "&Abbrechen", "Schl&ießen"}, {"es", "&Cancelar", "&Cerrar"}, {"en", "&Cancel", "&Close"}};
    for (const auto& [language, cancel, close] : cases) {
        SCOPED_TRACE(language);
        EXPECT_EQ(l10n::installStandardLabels(QString::fromLatin1(language)), QByteArray(language) != "en");
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), QString::fromUtf8(cancel).remove('&'));
        EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text().remove('&'), QString::fromUtf8(close).remove('&'));
    }
}

// The window's content as the host shows it, with a recording web-address opener.
class MainWindowContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        palette_ = QApplication::palette();
        style_ = QApplication::style()->name();
        appState().locale = Locale{"de", {}};
        auto& registry = platform::ServiceRegistry::instance();
        registry.set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile{OsFamily::linuxDesktop, 6, {}}));
        registry.set<platform::UrlOpener>(opener);
        ASSERT_TRUE(database_.isValid());
        store = std::make_unique<HistoryStore>(ObjectDatabase::open(database_.path()));
    }
    void TearDown() override
    {
        store.reset();
        platform::ServiceRegistry::instance().clear();
        l10n::installWindowTexts(QStringLiteral("en"));
        QApplication::setStyle(style_);
        QApplication::setPalette(palette_);
    }

    QAbstractButton* paneButton(MainWindowContent& app, const QString& text)
    {
        for (auto* button : app.findChildren<QAbstractButton*>())
            if (button->text() == text)
                return button;
        ADD_FAILURE() << "no pane entry " << text.toStdString();
        return nullptr;
    }

    // The window reads its locale from the session's state, fresh for each test.
    Core session_;
    std::shared_ptr<platform::testing::FakeUrlOpener> opener = std::make_shared<platform::testing::FakeUrlOpener>();
    QTemporaryDir database_;
    std::unique_ptr<HistoryStore> store;
    QPalette palette_;
    QString style_;
};

TEST_F(MainWindowContentTest, OpensInTheRunsLanguageOnTheFirstScreen)
{
    MainWindowContent app(session_, *store);
    EXPECT_EQ(app.language(), "de");
    EXPECT_EQ(paneTexts(*app.root()), kPaneCases[1].entries);
    EXPECT_EQ(app.root()->selectedIndex(), kCreatedLinksIndex);
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), "Abbrechen");
}

TEST_F(MainWindowContentTest, OnlyAWindowThatHidesItsTitleBarKeepsABarAboveThePane)
{
    for (const auto& [os, hidesTitleBar] : {std::pair{OsFamily::linuxDesktop, false}, std::pair{OsFamily::macOS, true}}) {
        SCOPED_TRACE(static_cast<int>(os));
        platform::ServiceRegistry::instance().set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile{os, 6, {}}));
        MainWindowContent app(session_, *store);
        app.resize(800, 600);
        app.show();
        QCoreApplication::processEvents();
        const auto* bar = app.findChild<QWidget*>(QStringLiteral("topBar"));
        ASSERT_EQ(bar != nullptr, hidesTitleBar);
        const int paneTop = app.root()->findChild<QWidget*>(QStringLiteral("pane"))->mapTo(&app, QPoint(0, 0)).y();
        EXPECT_EQ(paneTop, hidesTitleBar ? Root::kTopBarHeight : 0);
    }
}

// Tests and the screenshots switch the language this way: the locale, then a new window.
TEST_F(MainWindowContentTest, ALaterWindowWithAnotherLocaleReplacesTheEarliersTexts)
{
    const struct {
        Locale locale;
        int pane;
        const char* cancel;
    } cases[] = {
        {{"es", "ES"}, 2, "Cancelar"},
        {{"de", {}}, 1, "Abbrechen"},
        {{"fr", "FR"}, 0, "Cancel"},
        {{"es", {}}, 2, "Cancelar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.languageCode.toStdString());
        appState().locale = c.locale;
        MainWindowContent app(session_, *store);
        EXPECT_EQ(paneTexts(*app.root()), kPaneCases[c.pane].entries);
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), QString::fromUtf8(c.cancel));
    }
}

TEST_F(MainWindowContentTest, HelpAndTheMakerOpenTheirAddressesWithoutMovingTheSelection)
{
    MainWindowContent app(session_, *store);
    app.root()->select(kRelinkedPathsIndex);
    QTest::mouseClick(paneButton(app, "Hilfe"), Qt::LeftButton);
    QTest::mouseClick(paneButton(app, "von Tollan"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return opener->opened().size() == 2; }));
    EXPECT_EQ(opener->opened()[0].fragment(), "faq");
    EXPECT_NE(opener->opened()[1], opener->opened()[0]);
    EXPECT_EQ(app.root()->selectedIndex(), kRelinkedPathsIndex);

    // With nothing to open web addresses, Help asks and does nothing more.
    opener->setCanOpen(false);
    QTest::mouseClick(paneButton(app, "Hilfe"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return opener->asked().size() == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(opener->opened().size(), 2);
    EXPECT_EQ(app.root()->selectedIndex(), kRelinkedPathsIndex);
}

TEST_F(MainWindowContentTest, TheOpenWindowFollowsTheDesktopsSwitchBetweenLightAndDark)
{
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    testing::FakePortalSettings portal(bus.connect(QStringLiteral("portal")), 2, false);
    ASSERT_TRUE(portal.start());
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    platform::ServiceRegistry::instance().set<platform::AppearanceSource>(std::make_shared<platform::PortalAppearance>(
        [client] { return client; }, &platform::PortalAppearance::paletteAppearance));

    MainWindowContent app(session_, *store);
    const QColor accent = app.themeNotifier().accentColor();
    const auto windowColour = [] { return QApplication::palette().color(QPalette::Window); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowColour() == makePalette(accent, Appearance::light).color(QPalette::Window); }, 10000));

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowColour() == makePalette(accent, Appearance::dark).color(QPalette::Window); }, 10000));
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowColour() == makePalette(accent, Appearance::light).color(QPalette::Window); }, 10000));
}

#ifdef ORVELLE_BINARY
// A headless run must not pay for the window: the program itself needs neither the window's
// plug-in nor the SVG engine its icons use, nor Qt's GUI at all.
TEST_F(ShellTest, TheProgramLoadsTheWindowOnlyWhenItShowsIt)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(ORVELLE_BINARY)});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    ASSERT_TRUE(needed.contains(QStringLiteral("libOrvelleApp.so")));
    EXPECT_FALSE(needed.contains(QStringLiteral("libOrvelleWindow")));
    EXPECT_FALSE(needed.contains(QStringLiteral("libQt6Svg")));
    EXPECT_FALSE(needed.contains(QStringLiteral("libQt6Gui")));
    EXPECT_FALSE(needed.contains(QStringLiteral("libQt6Widgets")));
}
#endif

}  // namespace
}  // namespace orvelle::ui
