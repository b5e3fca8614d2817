#include "ui/screens/about_screen.h"

#include "core/diagnostics/failure.h"
#include "core/diagnostics/logger.h"
#include "orvelle/build_settings.h"
#include "ui/screens/issue_report_dialog.h"
#include "ui/screens/legal_pages.h"
#include "ui/shell/navigation.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/card_button.h"
#include "ui/widgets/fading_scroll_view.h"
#include "ui/widgets/message_bar.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

// The about page keeps closer to the edges than the list screens.
constexpr int kPageMargin = 16;
constexpr int kIconGap = 16;
constexpr int kVersionGap = 4;
constexpr int kButtonGap = 8;
constexpr int kHeadingGap = 16;
constexpr int kCardGap = 8;

// The product name stands larger than any page title.
void applyLargeTitleStyle(QLabel* label)
{
    applyTextStyle(label, TextStyle::pageTitle);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
}

void applyStrongBodyStyle(QLabel* label)
{
    applyTextStyle(label, TextStyle::body);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
}

// The application's own icon, drawn sharp at the screen's pixel ratio.
class AppIcon : public QWidget {
public:
    explicit AppIcon(QWidget* parent) : QWidget(parent), renderer_(QStringLiteral(":/images/app_icon.svg"))
    {
        setObjectName(QStringLiteral("appIcon"));
        setFixedSize(AppIconWidget::kIconSize, AppIconWidget::kIconSize);
    }

    bool isValid() const { return renderer_.isValid(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer_.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer renderer_;
};

// Tells the wait for the dialog that it has closed.
class DialogWatch : public QObject {
    Q_OBJECT

signals:
    void ended();
};

}  // namespace

IssueReporter issueReporter(Reporting& reporting)
{
    return [&reporting](QString contactEmail, QString description) {
        return reporting.reportIssue(std::move(contactEmail), std::move(description));
    };
}

AppIconWidget::AppIconWidget(std::function<void()> reportIssue, QWidget* parent)
    : QWidget(parent), version_(new QLabel(versionLine(), this)), report_(new QPushButton(reportIssueText(), this))
{
    setObjectName(QStringLiteral("appIconWidget"));
    auto* name = new QLabel(QStringLiteral("Orvelle"), this);
    name->setObjectName(QStringLiteral("productName"));
    applyLargeTitleStyle(name);
    version_->setObjectName(QStringLiteral("versionLine"));
    applyTextStyle(version_, TextStyle::body);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    report_->setObjectName(QStringLiteral("reportIssueButton"));
    // Room around the label, as the dialogs' buttons have.
    report_->setMinimumSize(report_->sizeHint() + QSize(24, 8));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(name);
    column->addSpacing(kVersionGap);
    column->addWidget(version_);
    column->addSpacing(kButtonGap);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addSpacing(kButtonGap);
    buttonRow->addWidget(report_);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kIconGap);
    row->addWidget(new AppIcon(this), 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
    connect(report_, &QPushButton::clicked, this, [reportIssue = std::move(reportIssue)] { reportIssue(); });
}

QString AppIconWidget::versionLine()
{
    return tr("Version") + QStringLiteral(": ") + QString::fromUtf8(build::kVersion);
}

QString AppIconWidget::reportIssueText()
{
    return tr("Report issue");
}

AboutPage::AboutPage(IssueReporter reporter, MessageBar* messageBar, QWidget* parent)
    : QWidget(parent), reporter_(std::move(reporter)), messageBar_(messageBar ? messageBar : new MessageBar(this))
{
    setObjectName(QStringLiteral("aboutPage"));
    auto* title = new QLabel(screenTitle(kAboutIndex), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    applyTextStyle(title, TextStyle::pageTitle);

    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, kCardGap, kPageMargin);
    list->setSpacing(0);
    iconBlock_ =
        new AppIconWidget([this] { failure::start("showErrorReportDialog", showErrorReportDialog()); }, content);
    list->addWidget(iconBlock_);
    list->addSpacing(kHeadingGap);
    auto* heading = new QLabel(tr("Licenses"), content);
    applyStrongBodyStyle(heading);
    list->addWidget(heading);
    endUserLicense_ = new CardButton(EndUserLicensePage::pageTitle(), content);
    privacyPolicy_ = new CardButton(PrivacyPolicyPage::pageTitle(), content);
    thirdPartyLicenses_ = new CardButton(ThirdPartyLicensesPage::pageTitle(), content);
    for (CardButton* card : {endUserLicense_, privacyPolicy_, thirdPartyLicenses_}) {
        list->addSpacing(kCardGap);
        list->addWidget(card);
    }
    list->addStretch(1);
    connect(endUserLicense_, &CardButton::clicked, this, &AboutPage::endUserLicenseRequested);
    connect(privacyPolicy_, &CardButton::clicked, this, &AboutPage::privacyPolicyRequested);
    connect(thirdPartyLicenses_, &CardButton::clicked, this, &AboutPage::thirdPartyLicensesRequested);

    auto* scroll = pageScrollArea(content, screenTitle(kAboutIndex));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    layout->setSpacing(kHeadingGap);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
}

IssueReportDialog* AboutPage::reportDialog() const
{
    return dialog_.data();
}

MessageBar* AboutPage::messageBar() const
{
    return messageBar_.data();
}

std::optional<QString> AboutPage::validateEmail(const std::optional<QString>& text)
{
    // ^[\w-\.]+@([\w-]+\.)+[\w-]{2,4}$ as browsers read it. PCRE refuses a hyphen right after a
    // class escape ("invalid range"), so the first class escapes it: the same three kinds of
    // character. The classes are ASCII: without Unicode properties \w is [A-Za-z0-9_].
    static const QRegularExpression address(QStringLiteral("^[\\w\\-.]+@([\\w-]+\\.)+[\\w-]{2,4}$"));
    Q_ASSERT(address.isValid());
    if (text && !text->isEmpty()) {
        const QRegularExpressionMatch match = address.match(*text);
        // "$" also matches before a final line break; the whole text has to match.
        if (match.hasMatch() && match.capturedLength(0) == text->size())
            return std::nullopt;
    }
    return tr("Please enter a valid email address");
}

std::optional<QString> AboutPage::validateMessage(const std::optional<QString>& text)
{
    if (text && !text->isEmpty())
        return std::nullopt;
    return tr("Please enter a message");
}

QCoro::Task<> AboutPage::showErrorReportDialog()
{
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        co_return;
    }
    QPointer<AboutPage> self(this);
    QPointer<IssueReportDialog> dialog = new IssueReportDialog(this);
    dialog_ = dialog;
    connect(dialog, &IssueReportDialog::sendRequested, this, [this](const QString& email, const QString& description) {
        failure::start("reportIssue", send(email, description));
    });
    // The wait ends through an object of this frame: a wait on the dialog itself would never end
    // if the dialog went (with its page) before the wait's queued resumption came round.
    DialogWatch watch;
    connect(dialog, &QDialog::finished, &watch, &DialogWatch::ended);
    connect(dialog, &QObject::destroyed, &watch, &DialogWatch::ended);
    auto closed = qCoro(&watch, &DialogWatch::ended);
    dialog->open();
    co_await std::move(closed);
    if (!self || !dialog)
        co_return;
    // A new dialog, with empty fields, each time.
    if (dialog_ == dialog)
        dialog_ = nullptr;
    dialog->deleteLater();
}

QCoro::Task<> AboutPage::send(QString email, QString description)
{
    QPointer<AboutPage> self(this);
    QPointer<IssueReportDialog> dialog = dialog_;
    logInfo(QStringLiteral("Issue report dialog: Send pressed"));
    setSending(true);
    // The reporter is held by this frame: the page may go while the report is on its way.
    const IssueReporter reporter = reporter_;
    IssueReportOutcome outcome = IssueReportOutcome::notSent;
    std::exception_ptr error;
    try {
        auto reporting = reporter(std::move(email), std::move(description));
        outcome = co_await std::move(reporting);
    } catch (...) {
        error = std::current_exception();
    }
    // A reporter that fails has sent nothing; the dialog must not stay stuck on its ring.
    if (error)
        logError(QStringLiteral("Failed to report issue: ") + failure::describe(error));
    if (!self)
        co_return;
    setSending(false);
    if (!dialog || !dialog->isVisible())
        co_return;
    if (outcome == IssueReportOutcome::notSent) {
        // Nothing left the machine: the user is told so and keeps what they typed.
        if (messageBar_)
            messageBar_->show(tr("The issue report could not be sent."));
        co_return;
    }
    if (messageBar_)
        messageBar_->show(tr("Issue report submitted."));
    dialog->accept();
}

void AboutPage::setSending(bool sending)
{
    sending_ = sending;
    if (dialog_)
        dialog_->setSending(sending);
}

AboutScreen::AboutScreen(IssueReporter reporter, QWidget* parent)
    : QWidget(parent), reporter_(std::move(reporter)), stack_(new QStackedWidget(this)), messageBar_(nullptr)
{
    setObjectName(QStringLiteral("aboutScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    messageBar_ = new MessageBar(this);
    stack_->addWidget(makeAboutPage());
}

QWidget* AboutScreen::currentPage() const
{
    return stack_->currentWidget();
}

int AboutScreen::pageCount() const
{
    return stack_->count();
}

AboutPage* AboutScreen::makeAboutPage()
{
    auto* page = new AboutPage(reporter_, messageBar_);
    auto legal = [this](LegalPage* legalPage) {
        connect(legalPage, &LegalPage::backRequested, this, [this] { replaceCurrent(makeAboutPage()); });
        replaceCurrent(legalPage);
    };
    connect(page, &AboutPage::endUserLicenseRequested, this, [legal] { legal(new EndUserLicensePage); });
    connect(page, &AboutPage::privacyPolicyRequested, this, [legal] { legal(new PrivacyPolicyPage); });
    connect(page, &AboutPage::thirdPartyLicensesRequested, this, [this] {
        auto* licenses = new ThirdPartyLicensesPage;
        connect(licenses, &ThirdPartyLicensesPage::backRequested, this, &AboutScreen::pop);
        push(licenses);
    });
    return page;
}

void AboutScreen::replaceCurrent(QWidget* page)
{
    QWidget* old = stack_->currentWidget();
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    if (old) {
        stack_->removeWidget(old);
        // The old page may be the one whose signal brought us here.
        old->hide();
        old->deleteLater();
    }
}

void AboutScreen::push(QWidget* page)
{
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

void AboutScreen::pop()
{
    QWidget* top = stack_->currentWidget();
    if (!top || stack_->count() < 2)
        return;
    stack_->removeWidget(top);
    stack_->setCurrentIndex(stack_->count() - 1);
    top->hide();
    top->deleteLater();
}

}  // namespace orvelle::ui

#include "about_screen.moc"
