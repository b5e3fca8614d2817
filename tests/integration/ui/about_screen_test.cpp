// The about and changelog screens as the window shows them: real pages, documents and licence
// list from the library's resources, web addresses through a recording opener.
#include "ui/screens/about_screen.h"
#include "core/app/core.h"
#include "fakes/fake_url_opener.h"
#include "orvelle/build_settings.h"
#include "platform/runtime/service_registry.h"
#include "ui/screens/changelog_screen.h"
#include "ui/screens/legal_pages.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"
#include "ui/theme/theme.h"
#include "ui/widgets/card_button.h"
#include "ui/widgets/expandable_box.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvelle::ui {
namespace {

constexpr int kWaitMs = 10000;

// Lets deleteLater() take effect.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QToolButton* backButtonOf(QWidget* page)
{
    return page ? page->findChild<QToolButton*>(QStringLiteral("backButton")) : nullptr;
}

class AboutScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ServiceRegistry::instance().clear();
        platform::ServiceRegistry::instance().set<platform::UrlOpener>(opener);
    }
    void TearDown() override { platform::ServiceRegistry::instance().clear(); }

    // The reporter is never reached by these tests.
    static IssueReporter unusedReporter()
    {
        return [](QString, QString) -> QCoro::Task<IssueReportOutcome> {
            ADD_FAILURE() << "nothing should be sent";
            co_return IssueReportOutcome::notSent;
        };
    }

    // The shell around the page reads the window's requests from the session's state.
    Core session;
    std::shared_ptr<platform::testing::FakeUrlOpener> opener = std::make_shared<platform::testing::FakeUrlOpener>();
};

TEST_F(AboutScreenTest, TheAboutPageShowsTheBuildsVersionAndTheLicenceCardsInOrder)
{
    AboutScreen screen(unusedReporter());
    screen.resize(600, 600);
    screen.show();
    auto* page = qobject_cast<AboutPage*>(screen.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(screen.pageCount(), 1);
    EXPECT_EQ(page->iconBlock()->versionLabel()->text(),
              QStringLiteral("Version: ") + QString::fromUtf8(build::kVersion));
    EXPECT_TRUE(page->iconBlock()->versionLabel()->isVisibleTo(&screen));
    EXPECT_EQ(page->iconBlock()->reportButton()->text(), "Report issue");
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("appIcon")), nullptr);

    const QList<CardButton*> cards = {page->endUserLicenseCard(), page->privacyPolicyCard(),
                                      page->thirdPartyLicensesCard()};
    QStringList labels;
    int lastTop = -1;
    for (CardButton* card : cards) {
        labels << card->text();
        const int top = card->mapTo(page, QPoint()).y();
        EXPECT_GT(top, lastTop);
        lastTop = top;
        EXPECT_EQ(card->height(), CardButton::kHeight);
    }
    EXPECT_EQ(labels, (QStringList{"End user license agreement", "Privacy policy", "Third party licenses"}));
}

TEST_F(AboutScreenTest, ALegalPageReplacesTheAboutPageAndItsBackButtonBringsANewOne)
{
    const struct {
        const char* name;
        CardButton* (AboutPage::*card)() const;
        const char* pageClass;
        QString title;
    } cases[] = {
        {"licence agreement", &AboutPage::endUserLicenseCard, "orvelle::ui::EndUserLicensePage",
         "End user license agreement"},
        {"privacy policy", &AboutPage::privacyPolicyCard, "orvelle::ui::PrivacyPolicyPage", "Privacy policy"},
    };
    for (const auto& [name, card, pageClass, title] : cases) {
        SCOPED_TRACE(name);
        AboutScreen screen(unusedReporter());
        screen.show();
        QPointer<AboutPage> about = qobject_cast<AboutPage*>(screen.currentPage());
        ASSERT_TRUE(about);
        QTest::mouseClick((about->*card)(), Qt::LeftButton);
        settle();

        // The legal page never lies on top of the about page: the about page is gone.
        EXPECT_TRUE(about.isNull());
        EXPECT_EQ(screen.pageCount(), 1);
        QWidget* legal = screen.currentPage();
        ASSERT_NE(legal, nullptr);
        EXPECT_STREQ(legal->metaObject()->className(), pageClass);
        EXPECT_EQ(qobject_cast<LegalPage*>(legal)->header()->title(), title);

        QPointer<QWidget> legalGuard = legal;
        QTest::mouseClick(backButtonOf(legal), Qt::LeftButton);
        settle();
        EXPECT_TRUE(legalGuard.isNull());
        EXPECT_EQ(screen.pageCount(), 1);
        auto* fresh = qobject_cast<AboutPage*>(screen.currentPage());
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(fresh->isVisibleTo(&screen));
        // The new page works like the first: it leads to the legal pages again.
        QTest::mouseClick((fresh->*card)(), Qt::LeftButton);
        settle();
        EXPECT_STREQ(screen.currentPage()->metaObject()->className(), pageClass);
    }
}

TEST_F(AboutScreenTest, ThePrivacyPolicysBackButtonReturnsToTheAboutPageNotThePanesEarlierScreen)
{
    Root root([this](int index) -> QWidget* {
                  if (index == kAboutIndex)
                      return new AboutScreen(unusedReporter());
                  return new QLabel(QString::number(index));
              });
    root.resize(900, 650);
    root.show();
    root.select(kRelinkedPathsIndex);
    QTest::mouseClick(root.entry(kAboutIndex), Qt::LeftButton);
    auto* screen = qobject_cast<AboutScreen*>(root.screen());
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(qobject_cast<AboutPage*>(screen->currentPage())->privacyPolicyCard(), Qt::LeftButton);
    settle();
    ASSERT_STREQ(screen->currentPage()->metaObject()->className(), "orvelle::ui::PrivacyPolicyPage");
    EXPECT_TRUE(root.entry(kAboutIndex)->isChecked());

    QTest::mouseClick(backButtonOf(screen->currentPage()), Qt::LeftButton);
    settle();
    EXPECT_EQ(root.selectedIndex(), kAboutIndex);
    EXPECT_EQ(root.screen(), screen);
    EXPECT_NE(qobject_cast<AboutPage*>(screen->currentPage()), nullptr);
}

TEST_F(AboutScreenTest, TheThirdPartyLicencesLieOnTopOfTheAboutPageAndGoBackToIt)
{
    AboutScreen screen(unusedReporter());
    screen.resize(700, 650);
    screen.show();
    QPointer<AboutPage> about = qobject_cast<AboutPage*>(screen.currentPage());
    QTest::mouseClick(about->thirdPartyLicensesCard(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(about);
    EXPECT_EQ(screen.pageCount(), 2);
    auto* licenses = qobject_cast<ThirdPartyLicensesPage*>(screen.currentPage());
    ASSERT_NE(licenses, nullptr);

    // One box per listed component, each opening to its licence's text.
    const QList<ThirdPartyComponent> components = thirdPartyComponents();
    const QList<ExpandableBox*> boxes = licenses->findChildren<ExpandableBox*>();
    ASSERT_EQ(boxes.size(), components.size());
    boxes.first()->setExpanded(true);
    auto* text = boxes.first()->body()->findChild<QPlainTextEdit*>(QStringLiteral("licenseText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), licenseText(components.first()));
    EXPECT_TRUE(text->isReadOnly());

    QTest::mouseClick(backButtonOf(licenses), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen.pageCount(), 1);
    EXPECT_EQ(screen.currentPage(), about.data());
}

TEST(ThirdPartyLicensesTest, EveryListedComponentHasItsLicenceNameAndTexts)
{
    const QList<ThirdPartyComponent> components = thirdPartyComponents();
    QStringList names;
    for (const ThirdPartyComponent& component : components) {
        SCOPED_TRACE(component.name.toStdString());
        names << component.name;
        EXPECT_FALSE(component.license.isEmpty());
        EXPECT_TRUE(component.url.startsWith(QLatin1String("https://")));
        EXPECT_FALSE(component.libraries.isEmpty());
        ASSERT_FALSE(component.files.isEmpty());
        // A missing file empties the whole text.
        EXPECT_GT(licenseText(component).size(), 200);
    }
    for (const char* expected : {"Qt 6", "QCoro", "SQLite", "D-Bus", "libxcb"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_TRUE(licenseText(components.first()).contains(QLatin1String("GNU LESSER GENERAL PUBLIC LICENSE")));
}

#ifdef ORVELLE_SHIPPED_BINARIES
// The shared libraries a binary names as needed, by file name.
QStringList neededLibraries(const QString& binary)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), binary});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {QStringLiteral("<readelf failed on %1>").arg(binary)};
    QStringList needed;
    static const QRegularExpression entry(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (auto match = entry.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput())); match.hasNext();)
        needed << match.next().captured(1);
    return needed;
}

TEST(ThirdPartyLicensesTest, EveryLibraryTheShippedBinariesLinkIsListedOrPartOfTheSystemsRuntime)
{
    // The C and C++ runtime come with the operating system, the sanitizers only with test builds,
    // and our own libraries are ours.
    static const QRegularExpression runtime(QStringLiteral(
        "^(libc|libm|libdl|librt|libpthread|libstdc\\+\\+|libgcc_s|ld-linux.*|libasan|libubsan|libOrvelle.*)\\.so"));
    const QList<ThirdPartyComponent> components = thirdPartyComponents();
    const QStringList binaries = QString::fromUtf8(ORVELLE_SHIPPED_BINARIES).split(QLatin1Char(':'));
    ASSERT_GE(binaries.size(), 5);
    int checked = 0;
    for (const QString& binary : binaries) {
        SCOPED_TRACE(binary.toStdString());
        for (const QString& library : neededLibraries(binary)) {
            if (runtime.match(library).hasMatch())
                continue;
            const bool listed = std::any_of(components.begin(), components.end(), [&](const ThirdPartyComponent& c) {
                return std::any_of(c.libraries.begin(), c.libraries.end(),
                                   [&](const QString& prefix) { return library.startsWith(prefix); });
            });
            EXPECT_TRUE(listed) << library.toStdString() << " is linked but not among the third-party licences";
            ++checked;
        }
    }
    // Qt at least: a readelf that found nothing would pass the loop above.
    EXPECT_GT(checked, 5);
}
#endif

TEST(DocumentsTest, EachDocumentHasItsStructureAndTheBuildsAddresses)
{
    const struct {
        const char* name;
        Document document;
        QStringList inOrder;
    } cases[] = {
        {"licence agreement",
         Document::endUserLicense,
         {"Last updated", "<h1>Interpretation and definitions</h1>", "<h2>Definitions</h2>", "<h1>Contact us</h1>",
          QString::fromUtf8(build::kMakerUrl)}},
        {"privacy policy",
         Document::privacyPolicy,
         {"Last updated", "<h2>Information kept on your computer</h2>", "<h2>Information sent to us</h2>",
          "<h2>Use of your information</h2>", "<h2>Disclosure of your information</h2>",
          "<h2>Retention of your information</h2>", "<h2>Your rights</h2>", "<h2>Security of your information</h2>",
          "<h2>Contact us</h2>"}},
        {"release notes",
         Document::changelog,
         {"<h2>Version 1.0.6</h2>", QString::fromUtf8(build::kFaqUrl), "<h2>Version 1.0.5</h2>",
          "<h2>Version 1.0.4</h2>", "<h2>Version 1.0.3</h2>", "<h2>Version 1.0.2</h2>", "<h2>Version 1.0.1</h2>",
          "<h2>Version 1.0.0</h2>"}},
    };
    for (const auto& [name, document, inOrder] : cases) {
        SCOPED_TRACE(name);
        const QString html = documentHtml(document);
        qsizetype at = 0;
        for (const QString& part : inOrder) {
            const qsizetype found = html.indexOf(part, at);
            EXPECT_GE(found, 0) << part.toStdString();
            if (found >= 0)
                at = found + part.size();
        }
        // Every placeholder is filled in.
        EXPECT_FALSE(html.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@"))));
    }
    // Each version a heading followed by its list.
    const QString notes = documentHtml(Document::changelog);
    EXPECT_EQ(notes.count(QLatin1String("<h2>")), 7);
    EXPECT_EQ(notes.count(QLatin1String("<ul>")), 7);
}

TEST_F(AboutScreenTest, LinksInTheDocumentsOpenInTheBrowserAndTheViewsStay)
{
    PrivacyPolicyPage policy;
    policy.resize(700, 600);
    policy.show();
    DocumentView* view = policy.view();
    const QString shown = view->toPlainText();
    // The keyboard's way to a link: Tab moves onto it, Enter follows it.
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); }, kWaitMs));
    bool onLink = false;
    for (int step = 0; step < 5 && !onLink; ++step) {
        QTest::keyClick(view, Qt::Key_Tab);
        onLink = view->textCursor().charFormat().isAnchor();
    }
    ASSERT_TRUE(onLink);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return opener->opened().size() == 1; }, kWaitMs));
    EXPECT_EQ(opener->opened().first(), QUrl(QString::fromUtf8(build::kMakerUrl)));
    EXPECT_EQ(view->toPlainText(), shown);
    EXPECT_TRUE(view->source().isEmpty());

    ChangelogScreen changelog;
    changelog.resize(700, 600);
    changelog.show();
    auto* page = qobject_cast<ChangelogPage*>(changelog.currentPage());
    ASSERT_NE(page, nullptr);
    QLabel* notes = page->notes();
    EXPECT_TRUE(notes->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    notes->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([notes] { return notes->hasFocus(); }, kWaitMs));
    // The first link of the notes is the FAQ's.
    QTest::keyClick(notes, Qt::Key_Tab);
    QTest::keyClick(notes, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return opener->opened().size() == 2; }, kWaitMs));
    EXPECT_EQ(opener->opened().last(), QUrl(QString::fromUtf8(build::kFaqUrl)));
}

TEST(CardButtonTest, ItsBackgroundFollowsTheButtonColoursAndTheFocusBorderOnlyTheKeyboard)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::light ? "light" : "dark");
        const QPalette palette = makePalette(QColor(0x21, 0x96, 0xF3), appearance);
        const QColor rest = CardButton::background(palette, false, false);
        const QColor hovered = CardButton::background(palette, true, false);
        const QColor pressed = CardButton::background(palette, true, true);
        EXPECT_EQ(rest, palette.color(QPalette::Button));
        // Each state a step further from rest, towards the text colour, in either theme.
        const auto distance = [&](const QColor& colour) {
            return std::abs(colour.lightnessF() - palette.color(QPalette::ButtonText).lightnessF());
        };
        EXPECT_LT(distance(hovered), distance(rest));
        EXPECT_LT(distance(pressed), distance(hovered));
    }

    QWidget window;
    auto* before = new QPushButton(QStringLiteral("before"), &window);
    auto* card = new CardButton(QStringLiteral("Privacy policy"), &window);
    before->move(0, 0);
    card->setGeometry(0, 40, 300, CardButton::kHeight);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(card, &CardButton::clicked, [&clicks] { ++clicks; });

    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(card->showsFocusBorder());

    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(card->hasFocus());
    EXPECT_TRUE(card->showsFocusBorder());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(card, key);
        QTest::qWait(0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&clicks] { return clicks == 3; }, kWaitMs));
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_FALSE(card->showsFocusBorder());
}

}  // namespace
}  // namespace orvelle::ui
