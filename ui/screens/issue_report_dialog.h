#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace orvelle::ui {

class AccentButton;
class ProgressRing;

// The most characters the description takes, as the user counts them (an emoji is one).
inline constexpr int kIssueDescriptionMaxCharacters = 1000;

// The number of characters (code points) in the text.
int characterCount(const QString& text);

// The issue-report form: contact address and description, checked by the about page's rules, and
// while the report is on its way a turning ring in its place with both buttons off. It starts
// empty each time it is made. Send asks the about page to send (sendRequested) only when both
// fields pass; while sending, nothing closes it: neither Escape nor the window's close button.
class IssueReportDialog : public QDialog {
    Q_OBJECT

public:
    // The dialog's width stays within these.
    static constexpr int kMinimumWidth = 400;
    static constexpr int kMaximumWidth = 600;
    static constexpr int kDescriptionHeight = 200;
    static constexpr int kSendingHeight = 128;

    explicit IssueReportDialog(QWidget* parent = nullptr);

    QString email() const;
    QString description() const;
    QLineEdit* emailField() const { return email_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    // The error under a field, empty while the field has none.
    QString emailError() const;
    QString descriptionError() const;
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* sendButton() const;
    ProgressRing* progressRing() const { return ring_; }

    void setSending(bool sending);
    bool isSending() const { return sending_; }

    // Checks both fields and shows their errors; true when both pass.
    bool validate();

    // Escape and the close button: with a description typed, the user is asked first.
    void reject() override;
    // The question whether to throw away what was typed, while it is asked.
    QMessageBox* discardQuestion() const;

signals:
    void sendRequested(const QString& email, const QString& description);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showEmailError();
    void showDescriptionError();
    void makeRoomForErrors();
    void capDescription();
    void send();
    void paintErrors();
    void askToDiscard();

    QStackedWidget* content_;
    QLineEdit* email_;
    QLabel* emailError_;
    QPlainTextEdit* description_;
    QLabel* descriptionError_;
    ProgressRing* ring_;
    QPushButton* cancel_;
    AccentButton* send_;
    bool emailTouched_ = false;
    bool descriptionChecked_ = false;
    bool sending_ = false;
    QPointer<QMessageBox> discardQuestion_;
};

}  // namespace orvelle::ui
