// The issue-report dialog on a real about page: its checks, its limit, its sending state, and what
// it tells the user for each outcome of a report, with a reporter the test controls and once with
// the application's own reporting against a local endpoint.
#include "ui/screens/issue_report_dialog.h"
#include "loopback_receiver.h"
#include "core/models/app_state.h"
#include "fakes/fake_device_info.h"
#include "test_environment.h"
#include "ui/screens/about_screen.h"
#include "ui/l10n/window_texts.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/progress_ring.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace orvelle::ui {
namespace {

constexpr int kWaitMs = 10000;

TEST(IssueReportRulesTest, TheAddressMustMatchThePatternWithAsciiClassesOnly)
{
    const struct {
        std::optional<QString> address;
        bool valid;
    } cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("ann@example"), false},         // no dot after the at sign
        {QStringLiteral("a.b@x.y.de"), true},           // a dot before the at sign, two levels, two letters
        {QStringLiteral("ann@example.museum"), false},  // five or more after the last dot
        {QStringLiteral("ann@example.de "), false},     // followed by a blank
        {QStringLiteral(" ann@example.de"), false},
        {QStringLiteral("ann@example.de\n"), false},  // "$" alone would let a final line break through
        {QStringLiteral("josé@example.com"), false},  // \w is ASCII here
        {QStringLiteral("ann@exämple.com"), false},
        {QStringLiteral("ann@example.dé"), false},
        {QStringLiteral("ann@example.info"), true},
        {QStringLiteral("ann@example.c"), false},
        {QStringLiteral("Ann-Marie_2.O@mail-1.Example.CO"), true},
        {QStringLiteral("ann+news@example.com"), false},
        {QStringLiteral("@example.com"), false},
        {QStringLiteral("ann@.com"), false},
        {QStringLiteral("ann@example..com"), false},
        {QStringLiteral("ann@@example.com"), false},
    };
    for (const auto& [address, valid] : cases) {
        SCOPED_TRACE(address ? address->toStdString() : "<absent>");
        const std::optional<QString> error = AboutPage::validateEmail(address);
        EXPECT_EQ(!error.has_value(), valid);
        if (error) {
            EXPECT_EQ(*error, "Please enter a valid email address");
        }
    }
}

TEST(IssueReportRulesTest, AnyDescriptionButAnEmptyOneIsValidBlanksIncluded)
{
    const struct {
        std::optional<QString> text;
        bool valid;
    } cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("   "), true},
        {QStringLiteral("\n\t"), true},
        {QStringLiteral("The link does not open."), true},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text ? text->toStdString() : "<absent>");
        const std::optional<QString> error = AboutPage::validateMessage(text);
        EXPECT_EQ(!error.has_value(), valid);
        if (error) {
            EXPECT_EQ(*error, "Please enter a message");
        }
    }
}

TEST(IssueReportRulesTest, TheDescriptionTakesAtMostAThousandCharactersAndKeepsWhatWasThere)
{
    const QString emoji = QStringLiteral("\U0001F600");
    const struct {
        const char* name;
        QString before;
        int cursor;  // where the paste goes
        QString pasted;
        QString after;
    } cases[] = {
        {"a long paste is cut", {}, 0, QString(1200, 'x'), QString(1000, 'x')},
        {"the text around the paste stays", "abc", 1, QString(1000, 'x'), "a" + QString(997, 'x') + "bc"},
        {"exactly the limit is taken", QString(998, 'a'), 998, "bc", QString(998, 'a') + "bc"},
        {"an emoji counts once and is never split", QString(999, 'a'), 999, emoji + emoji, QString(999, 'a') + emoji},
        {"nothing more once full", QString(1000, 'a'), 500, "z", QString(1000, 'a')},
    };
    for (const auto& [name, before, cursor, pasted, after] : cases) {
        SCOPED_TRACE(name);
        IssueReportDialog dialog;
        QPlainTextEdit* field = dialog.descriptionField();
        field->setPlainText(before);
        QTextCursor at = field->textCursor();
        at.setPosition(cursor);
        field->setTextCursor(at);
        field->insertPlainText(pasted);
        EXPECT_EQ(dialog.description(), after);
        EXPECT_LE(characterCount(dialog.description()), kIssueDescriptionMaxCharacters);
    }

    // Typed one key at a time, the 1001st character does not appear.
    IssueReportDialog dialog;
    dialog.descriptionField()->setPlainText(QString(999, 'a'));
    dialog.descriptionField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog.descriptionField(), QStringLiteral("bc"));
    EXPECT_EQ(dialog.description(), QString(999, 'a') + "b");
}

// A reporter that holds each report until the test answers it, as a slow network would.
class HeldReporter : public QObject {
    Q_OBJECT

public:
    IssueReporter reporter()
    {
        return [this](QString email, QString description) -> QCoro::Task<IssueReportOutcome> {
            received.append({email, description});
            co_await qCoro(this, &HeldReporter::answered);
            ++finished;
            if (fails)
                throw std::runtime_error("connection reset");
            co_return outcome;
        };
    }
    void answer(IssueReportOutcome with)
    {
        outcome = with;
        emit answered();
    }

    QList<std::pair<QString, QString>> received;
    int finished = 0;
    bool fails = false;
    IssueReportOutcome outcome = IssueReportOutcome::notSent;

signals:
    void answered();
};

class IssueReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<AboutPage>(held.reporter());
        page->resize(700, 600);
        page->show();
    }

    void TearDown() override
    {
        // An answer nobody gave would leave the report's coroutine waiting.
        if (page && page->isSending()) {
            held.answer(IssueReportOutcome::notSent);
            EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isSending(); }, kWaitMs));
        }
        page.reset();
    }

    IssueReportDialog* open()
    {
        shown.emplace(page->showErrorReportDialog());
        IssueReportDialog* dialog = page->reportDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }

    static void fill(IssueReportDialog* dialog, const QString& email, const QString& description)
    {
        QTest::keyClicks(dialog->emailField(), email);
        dialog->descriptionField()->setPlainText(description);
    }

    HeldReporter held;
    std::unique_ptr<AboutPage> page;
    std::optional<QCoro::Task<>> shown;
};

TEST_F(IssueReportDialogTest, ItIsAModalFormOfTheRightWidthWithEmptyFields)
{
    IssueReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_GE(dialog->width(), IssueReportDialog::kMinimumWidth);
    EXPECT_LE(dialog->width(), IssueReportDialog::kMaximumWidth);
    dialog->resize(2000, dialog->height());
    EXPECT_LE(dialog->width(), IssueReportDialog::kMaximumWidth);
    dialog->resize(100, dialog->height());
    EXPECT_GE(dialog->width(), IssueReportDialog::kMinimumWidth);
    EXPECT_EQ(dialog->windowTitle(), "Report issue");
    EXPECT_EQ(dialog->descriptionField()->height(), IssueReportDialog::kDescriptionHeight);
    EXPECT_FALSE(dialog->emailField()->placeholderText().isEmpty());
    EXPECT_TRUE(dialog->descriptionField()->placeholderText().startsWith("Please describe your issue here"));
    EXPECT_TRUE(dialog->email().isEmpty());
    EXPECT_TRUE(dialog->description().isEmpty());
    EXPECT_TRUE(dialog->sendButton()->isDefault());
    EXPECT_EQ(dialog->sendButton()->text(), "Send");
    EXPECT_EQ(dialog->cancelButton()->text(), "Cancel");
    // Cancel comes first, Send last.
    EXPECT_LT(dialog->cancelButton()->x(), dialog->sendButton()->x());
    EXPECT_FALSE(dialog->progressRing()->isVisible());
}

TEST_F(IssueReportDialogTest, TheAddressIsCheckedAsSoonAsTypedTheDescriptionFromSendOn)
{
    IssueReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->emailError().isEmpty());
    QTest::keyClicks(dialog->emailField(), QStringLiteral("ann"));
    EXPECT_EQ(dialog->emailError(), "Please enter a valid email address");
    QTest::keyClicks(dialog->emailField(), QStringLiteral("@example.de"));
    EXPECT_TRUE(dialog->emailError().isEmpty());
    EXPECT_TRUE(dialog->descriptionError().isEmpty());

    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->descriptionError(), "Please enter a message");
    dialog->descriptionField()->setPlainText(QStringLiteral(" "));
    EXPECT_TRUE(dialog->descriptionError().isEmpty());
    held.answer(IssueReportOutcome::delivered);
}

TEST_F(IssueReportDialogTest, SendWithBothFieldsEmptyShowsBothErrorsAndSendsNothing)
{
    IssueReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->emailError(), "Please enter a valid email address");
    EXPECT_EQ(dialog->descriptionError(), "Please enter a message");
    EXPECT_TRUE(held.received.isEmpty());
    EXPECT_FALSE(page->isSending());
    EXPECT_TRUE(dialog->isVisible());

}

TEST_F(IssueReportDialogTest, ErrorsMakeRoomForThemselvesInEveryLanguage)
{
    // The dialog is sized for the form without errors; two error lines, under texts that wrap
    // differently in each language, must not be drawn over the fields.
    for (const char* language : {"en", "de", "es"}) {
        SCOPED_TRACE(language);
        l10n::installWindowTexts(QString::fromLatin1(language));
        page = std::make_unique<AboutPage>(held.reporter());
        page->show();
        IssueReportDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        dialog->emailField()->setText(QStringLiteral("maria.gonzalez@example"));
        EXPECT_FALSE(dialog->validate());
        QCoreApplication::processEvents();

        auto rect = [dialog](const QWidget* widget) { return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()); };
        auto* emailError = dialog->findChild<QLabel*>(QStringLiteral("emailError"));
        auto* descriptionError = dialog->findChild<QLabel*>(QStringLiteral("descriptionError"));
        ASSERT_NE(emailError, nullptr);
        ASSERT_NE(descriptionError, nullptr);
        EXPECT_GT(rect(emailError).top(), rect(dialog->emailField()).bottom());
        EXPECT_GT(rect(descriptionError).top(), rect(dialog->descriptionField()).bottom());
        EXPECT_EQ(dialog->descriptionField()->height(), IssueReportDialog::kDescriptionHeight);
        EXPECT_GT(rect(dialog->cancelButton()).top(), rect(descriptionError).bottom());
        dialog->reject();
    }
    l10n::installWindowTexts(QStringLiteral("en"));
}

TEST_F(IssueReportDialogTest, CancelSendsNothingAndTheNextDialogStartsEmpty)
{
    IssueReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QPointer<IssueReportDialog> first = dialog;
    fill(dialog, QStringLiteral("ann@example.de"), QStringLiteral("draft"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown->isReady(); }, kWaitMs));
    EXPECT_TRUE(held.received.isEmpty());
    EXPECT_EQ(page->reportDialog(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, kWaitMs));

    IssueReportDialog* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->email().isEmpty());
    EXPECT_TRUE(again->description().isEmpty());
    EXPECT_TRUE(again->emailError().isEmpty());
    // Escape is Cancel while nothing is being sent.
    QTest::keyClick(again, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return shown->isReady(); }, kWaitMs));
    EXPECT_TRUE(held.received.isEmpty());
}

TEST_F(IssueReportDialogTest, EscapeAsksBeforeATypedDescriptionIsThrownAway)
{
    IssueReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    fill(dialog, QStringLiteral("ann@example.de"), QStringLiteral("A long account of what went wrong."));

    // Escape, then the question's own Escape: the user keeps writing, nothing is lost.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QPointer<QMessageBox> question = dialog->discardQuestion();
    ASSERT_FALSE(question.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    EXPECT_EQ(question->text(), "Discard this issue report? What you typed will be lost.");
    QTest::keyClick(question, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&question] { return question.isNull() || !question->isVisible(); }, kWaitMs));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->description(), "A long account of what went wrong.");

    // The window's close button asks too; Discard closes the dialog without sending.
    dialog->close();
    question = dialog->discardQuestion();
    ASSERT_FALSE(question.isNull());
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(question->button(QMessageBox::Discard), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown->isReady(); }, kWaitMs));
    EXPECT_TRUE(held.received.isEmpty());
}

TEST_F(IssueReportDialogTest, WhileSendingOnlyTheRingShowsAndNothingClosesTheDialog)
{
    IssueReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    fill(dialog, QStringLiteral("ann@example.de"), QStringLiteral("The link does not open."));
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return held.received.size() == 1; }, kWaitMs));
    EXPECT_EQ(held.received.first(),
              std::make_pair(QStringLiteral("ann@example.de"), QStringLiteral("The link does not open.")));

    EXPECT_TRUE(page->isSending());
    EXPECT_TRUE(dialog->progressRing()->isVisible());
    EXPECT_TRUE(dialog->progressRing()->isSpinning());
    EXPECT_FALSE(dialog->emailField()->isVisible());
    EXPECT_FALSE(dialog->descriptionField()->isVisible());
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());

    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(shown->isReady());
    // A second Send cannot start.
    QTest::keyClick(dialog->emailField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(held.received.size(), 1);
    held.answer(IssueReportOutcome::delivered);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isSending(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([this] { return shown->isReady(); }, kWaitMs));
}

TEST_F(IssueReportDialogTest, EachOutcomeIsToldTruthfullyAndAFailedReportKeepsTheDialog)
{
    const struct {
        const char* name;
        IssueReportOutcome outcome;
        bool fails;
        QString message;
        bool dialogStays;
    } cases[] = {
        {"delivered", IssueReportOutcome::delivered, false, "Issue report submitted.", false},
        {"kept for a later start", IssueReportOutcome::keptForLater, false, "Issue report submitted.", false},
        {"not sent", IssueReportOutcome::notSent, false, "The issue report could not be sent.", true},
        {"the reporter failed", IssueReportOutcome::delivered, true, "The issue report could not be sent.", true},
    };
    for (const auto& [name, outcome, fails, message, dialogStays] : cases) {
        SCOPED_TRACE(name);
        held.fails = fails;
        page = std::make_unique<AboutPage>(held.reporter());
        page->resize(700, 600);
        page->show();
        held.received.clear();
        IssueReportDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        fill(dialog, QStringLiteral("ann@example.de"), QStringLiteral("text"));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return held.received.size() == 1; }, kWaitMs));
        EXPECT_FALSE(page->messageBar()->isVisible());

        held.answer(outcome);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isSending(); }, kWaitMs));
        EXPECT_TRUE(page->messageBar()->isVisible());
        EXPECT_EQ(page->messageBar()->text(), message);
        // The bar lies along the bottom of the page.
        EXPECT_GT(page->messageBar()->geometry().top(), page->height() / 2);
        if (dialogStays) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(shown->isReady());
            EXPECT_EQ(dialog->email(), "ann@example.de");
            EXPECT_EQ(dialog->description(), "text");
            EXPECT_TRUE(dialog->sendButton()->isEnabled());
            EXPECT_TRUE(dialog->descriptionField()->isVisible());
            // The user can try again.
            held.fails = false;
            QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([this] { return held.received.size() == 2; }, kWaitMs));
            held.answer(IssueReportOutcome::delivered);
            EXPECT_TRUE(
                QTest::qWaitFor([this] { return page->messageBar()->text() == "Issue report submitted."; }, kWaitMs));
        }
        EXPECT_TRUE(QTest::qWaitFor([this] { return shown->isReady(); }, kWaitMs));
        EXPECT_EQ(page->reportDialog(), nullptr);
    }
}

TEST_F(IssueReportDialogTest, APageThatGoesWhileAReportIsOnItsWayIsLeftAlone)
{
    IssueReportDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    fill(dialog, QStringLiteral("ann@example.de"), QStringLiteral("text"));
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return held.received.size() == 1; }, kWaitMs));
    page.reset();
    EXPECT_TRUE(QTest::qWaitFor([this] { return shown->isReady(); }, kWaitMs));
    // The report still ends; nothing of the page is touched.
    held.answer(IssueReportOutcome::delivered);
    EXPECT_TRUE(QTest::qWaitFor([this] { return held.finished == 1; }, kWaitMs));
    QCoreApplication::processEvents();
}

// The application's own reporting behind the dialog: what it says is what really happened.
class IssueReportThroughReportingTest : public testing::TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        appState().channel = QStringLiteral("RELEASE");
        appState().anonymTelemetry = false;
        platform::ServiceRegistry::instance().set<platform::DeviceInfo>(
            std::make_shared<platform::testing::FakeDeviceInfo>(QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0")));
        ASSERT_TRUE(receiver.listen());
    }

    void startReporting(Reporting& reporting)
    {
        reporting::ClientOptions options = Reporting::clientOptions();
        options.dsn = receiver.dsn();
        options.requestTimeout = std::chrono::seconds(3);
        QCoro::waitFor(reporting.init([]() -> QCoro::Task<> { co_return; }, options));
        ASSERT_TRUE(reporting.isActive());
    }

    testing::LoopbackReceiver receiver;
};

TEST_F(IssueReportThroughReportingTest, TheDialogSaysWhatBecameOfTheReport)
{
    const struct {
        const char* name;
        bool active;
        QString message;
        int requests;
    } cases[] = {
        {"reporting inactive in this build", false, "The issue report could not be sent.", 0},
        {"delivered to the endpoint", true, "Issue report submitted.", 1},
    };
    for (const auto& [name, active, message, requests] : cases) {
        SCOPED_TRACE(name);
        Reporting reporting(session->state);
        if (active)
            startReporting(reporting);
        AboutPage page(issueReporter(reporting));
        page.resize(700, 600);
        page.show();
        QCoro::Task<> shown = page.showErrorReportDialog();
        IssueReportDialog* dialog = page.reportDialog();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->emailField(), QStringLiteral("ann@example.de"));
        dialog->descriptionField()->setPlainText(QStringLiteral("The link does not open."));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&page] { return page.messageBar()->isVisible(); }, kWaitMs));
        EXPECT_EQ(page.messageBar()->text(), message);
        EXPECT_EQ(receiver.requests().size(), requests);
        if (requests > 0) {
            EXPECT_EQ(
                receiver.envelopes().front().event()[QStringLiteral("message")][QStringLiteral("formatted")].toString(),
                QStringLiteral("Issue Report from: ann@example.de\n\nmessage:\nThe link does not open."));
            EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown.isReady(); }, kWaitMs));
        } else {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->description(), "The link does not open.");
            dialog->reject();
        }
    }
}

}  // namespace
}  // namespace orvelle::ui

#include "issue_report_dialog_test.moc"
