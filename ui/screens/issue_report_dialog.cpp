#include "ui/l10n/window_texts.h"
#include "ui/screens/issue_report_dialog.h"

#include "ui/screens/about_screen.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme.h"
#include "ui/widgets/accent_button.h"
#include "ui/widgets/progress_ring.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

constexpr int kGap = 8;
constexpr int kMargin = 24;
constexpr int kInitialWidth = 520;
constexpr int kRingDiameter = 48;

QLabel* wrappingLabel(const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    applyTextStyle(label, style);
    label->setWordWrap(true);
    return label;
}

// Where the code point before position starts: a pair of surrogates is one character.
int previousCharacter(const QString& text, int position)
{
    if (position >= 2 && text.at(position - 1).isLowSurrogate() && text.at(position - 2).isHighSurrogate())
        return position - 2;
    return position - 1;
}

}  // namespace

int characterCount(const QString& text)
{
    int count = 0;
    for (int at = 0; at < text.size(); ++at) {
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
        ++count;
    }
    return count;
}

IssueReportDialog::IssueReportDialog(QWidget* parent)
    : QDialog(parent),
      content_(new QStackedWidget(this)),
      email_(new QLineEdit),
      description_(new QPlainTextEdit),
      ring_(new ProgressRing(kRingDiameter)),
      cancel_(new QPushButton(l10n::standardLabel("Cancel"), this)),
      send_(new AccentButton(tr("Send"), this))
{
    setObjectName(QStringLiteral("issueReportDialog"));
    setWindowTitle(AppIconWidget::reportIssueText());
    setModal(true);
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(kGap);
    fields->addWidget(wrappingLabel(tr("Please make sure you checked the FAQ and the changelog before reporting."),
                                    TextStyle::body, form));
    fields->addWidget(wrappingLabel(tr("Contact email address:"), TextStyle::body, form));
    email_->setObjectName(QStringLiteral("emailField"));
    email_->setPlaceholderText(tr("name@example.com"));
    fields->addWidget(email_);
    emailError_ = wrappingLabel(QString(), TextStyle::caption, form);
    emailError_->setObjectName(QStringLiteral("emailError"));
    emailError_->hide();
    fields->addWidget(emailError_);
    fields->addWidget(wrappingLabel(tr("Issue description:"), TextStyle::body, form));
    description_->setObjectName(QStringLiteral("descriptionField"));
    description_->setPlaceholderText(
        tr("Please describe your issue here and make sure you provide your correct contact email address above so "
           "that we can contact you back. If your issue is related to a specific link or file path, please provide "
           "it here."));
    description_->setFixedHeight(kDescriptionHeight);
    description_->setTabChangesFocus(true);
    fields->addWidget(description_);
    descriptionError_ = wrappingLabel(QString(), TextStyle::caption, form);
    descriptionError_->setObjectName(QStringLiteral("descriptionError"));
    descriptionError_->hide();
    fields->addWidget(descriptionError_);
    fields->addWidget(wrappingLabel(tr("We automatically attach your latest log file when you submit this report."),
                                    TextStyle::caption, form));
    paintErrors();

    auto* sending = new QWidget;
    sending->setObjectName(QStringLiteral("sendingPage"));
    // The dialog keeps its size while the ring turns, so that it does not jump twice.
    sending->setMinimumHeight(kSendingHeight);
    auto* sendingLayout = new QVBoxLayout(sending);
    sendingLayout->setContentsMargins(0, 0, 0, 0);
    sendingLayout->addWidget(ring_, 0, Qt::AlignCenter);

    content_->addWidget(form);
    content_->addWidget(sending);

    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setAutoDefault(false);
    send_->setObjectName(QStringLiteral("sendButton"));
    send_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kGap);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(send_);

    auto* title = new QLabel(AppIconWidget::reportIssueText(), this);
    applyTextStyle(title, TextStyle::subtitle);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(content_);
    layout->addLayout(buttons);
    resize(kInitialWidth,
           layout->hasHeightForWidth() ? layout->totalHeightForWidth(kInitialWidth) : sizeHint().height());

    // The address is checked as soon as the user has typed in it, the description from the first
    // Send on.
    connect(email_, &QLineEdit::textEdited, this, [this] {
        emailTouched_ = true;
        showEmailError();
    });
    connect(email_, &QLineEdit::textChanged, this, [this] {
        if (emailTouched_)
            showEmailError();
    });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        capDescription();
        if (descriptionChecked_)
            showDescriptionError();
    });
    // Cancel is the user's own choice to drop the report; only Escape and the close button ask.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!sending_)
            QDialog::reject();
    });
    connect(send_, &QPushButton::clicked, this, &IssueReportDialog::send);
}

QString IssueReportDialog::email() const
{
    return email_->text();
}

QString IssueReportDialog::description() const
{
    return description_->toPlainText();
}

QString IssueReportDialog::emailError() const
{
    return emailError_->isHidden() ? QString() : emailError_->text();
}

QString IssueReportDialog::descriptionError() const
{
    return descriptionError_->isHidden() ? QString() : descriptionError_->text();
}

QPushButton* IssueReportDialog::sendButton() const
{
    return send_;
}

void IssueReportDialog::showEmailError()
{
    const std::optional<QString> error = AboutPage::validateEmail(email_->text());
    emailError_->setText(error.value_or(QString()));
    emailError_->setVisible(error.has_value());
    makeRoomForErrors();
}

void IssueReportDialog::showDescriptionError()
{
    const std::optional<QString> error = AboutPage::validateMessage(description_->toPlainText());
    descriptionError_->setText(error.value_or(QString()));
    descriptionError_->setVisible(error.has_value());
    makeRoomForErrors();
}

void IssueReportDialog::makeRoomForErrors()
{
    // The dialog was sized for the form without errors; a line that appears would otherwise be
    // squeezed onto the field above it. It grows but does not shrink back when an error goes, so
    // that the buttons do not move under the pointer while the user corrects the text.
    QLayout* outer = layout();
    outer->invalidate();
    const int needed = outer->hasHeightForWidth() ? outer->totalHeightForWidth(width()) : outer->totalSizeHint().height();
    if (height() < needed)
        resize(width(), needed);
}

bool IssueReportDialog::validate()
{
    emailTouched_ = true;
    descriptionChecked_ = true;
    showEmailError();
    showDescriptionError();
    return emailError_->isHidden() && descriptionError_->isHidden();
}

void IssueReportDialog::capDescription()
{
    const QString text = description_->toPlainText();
    // A text of no more code units than the cap cannot have more characters.
    if (text.size() <= kIssueDescriptionMaxCharacters)
        return;
    int excess = characterCount(text) - kIssueDescriptionMaxCharacters;
    if (excess <= 0)
        return;
    // What was just typed or pasted ends at the cursor: the overflow goes from there, so the text
    // the user had stays as it was.
    QTextCursor cursor = description_->textCursor();
    int end = cursor.position();
    int start = end;
    while (excess > 0 && start > 0) {
        start = previousCharacter(text, start);
        --excess;
    }
    if (excess > 0) {
        // The cursor stood too near the start (text set from outside): the end goes instead.
        end = text.size();
        start = end;
        excess = characterCount(text) - kIssueDescriptionMaxCharacters;
        while (excess-- > 0) start = previousCharacter(text, start);
    }
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    description_->setTextCursor(cursor);
}

void IssueReportDialog::send()
{
    if (sending_ || !validate())
        return;
    emit sendRequested(email_->text(), description_->toPlainText());
}

void IssueReportDialog::setSending(bool sending)
{
    sending_ = sending;
    content_->setCurrentIndex(sending ? 1 : 0);
    cancel_->setEnabled(!sending);
    send_->setEnabled(!sending);
}

void IssueReportDialog::reject()
{
    // Escape and Cancel wait while a report is on its way.
    if (sending_)
        return;
    // A description takes a while to write; a stray Escape must not throw it away.
    if (description_->toPlainText().trimmed().isEmpty()) {
        QDialog::reject();
        return;
    }
    askToDiscard();
}

QMessageBox* IssueReportDialog::discardQuestion() const
{
    return discardQuestion_.data();
}

void IssueReportDialog::askToDiscard()
{
    if (discardQuestion_) {
        discardQuestion_->raise();
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Question, AppIconWidget::reportIssueText(),
                                     tr("Discard this issue report? What you typed will be lost."),
                                     QMessageBox::Discard | QMessageBox::Cancel, this);
    question->setObjectName(QStringLiteral("discardQuestion"));
    question->setDefaultButton(QMessageBox::Cancel);
    question->setEscapeButton(QMessageBox::Cancel);
    question->setAttribute(Qt::WA_DeleteOnClose);
    discardQuestion_ = question;
    connect(question, &QMessageBox::finished, this, [this, question] {
        if (question->standardButton(question->clickedButton()) == QMessageBox::Discard && !sending_)
            QDialog::reject();
    });
    question->open();
}

void IssueReportDialog::closeEvent(QCloseEvent* event)
{
    if (sending_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void IssueReportDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paintErrors();
    QDialog::changeEvent(event);
}

void IssueReportDialog::paintErrors()
{
    for (QLabel* label : {emailError_, descriptionError_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, errorColor(this->palette()));
        label->setPalette(palette);
        label->setForegroundRole(QPalette::WindowText);
    }
}

}  // namespace orvelle::ui
