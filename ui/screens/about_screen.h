#pragma once

#include "core/diagnostics/reporting.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvelle::ui {

class CardButton;
class IssueReportDialog;
class MessageBar;

// Sends an issue report with the texts as typed and tells what became of it.
using IssueReporter = std::function<QCoro::Task<IssueReportOutcome>(QString contactEmail, QString description)>;

// The reporter of the real application: the run's error reporting, which outlives the window.
IssueReporter issueReporter(Reporting& reporting);

// The application's icon, name and version, and the button that opens the issue report.
class AppIconWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 96;

    explicit AppIconWidget(std::function<void()> reportIssue, QWidget* parent = nullptr);

    // "Version: 1.0.6", with the prefix in the window's language.
    static QString versionLine();
    // The button's text, also the dialog's title.
    static QString reportIssueText();

    QLabel* versionLabel() const { return version_; }
    QPushButton* reportButton() const { return report_; }

private:
    QLabel* version_;
    QPushButton* report_;
};

// What the about screen shows first: the icon block with the issue report, and the cards that
// lead to the legal pages.
class AboutPage : public QWidget {
    Q_OBJECT

public:
    // The bar that confirms a report belongs to the screen, so it outlives a page that is
    // replaced; without one the page makes its own.
    explicit AboutPage(IssueReporter reporter, MessageBar* messageBar = nullptr, QWidget* parent = nullptr);

    // Opens the issue-report dialog; completes once it has closed.
    QCoro::Task<> showErrorReportDialog();

    // No value when the text passes, otherwise the error to show under the field.
    static std::optional<QString> validateEmail(const std::optional<QString>& text);
    static std::optional<QString> validateMessage(const std::optional<QString>& text);

    bool isSending() const { return sending_; }
    // The open dialog, if any.
    IssueReportDialog* reportDialog() const;
    AppIconWidget* iconBlock() const { return iconBlock_; }
    CardButton* endUserLicenseCard() const { return endUserLicense_; }
    CardButton* privacyPolicyCard() const { return privacyPolicy_; }
    CardButton* thirdPartyLicensesCard() const { return thirdPartyLicenses_; }
    MessageBar* messageBar() const;

signals:
    void endUserLicenseRequested();
    void privacyPolicyRequested();
    void thirdPartyLicensesRequested();

private:
    QCoro::Task<> send(QString email, QString description);
    void setSending(bool sending);

    IssueReporter reporter_;
    QPointer<MessageBar> messageBar_;
    AppIconWidget* iconBlock_ = nullptr;
    CardButton* endUserLicense_ = nullptr;
    CardButton* privacyPolicy_ = nullptr;
    CardButton* thirdPartyLicenses_ = nullptr;
    QPointer<IssueReportDialog> dialog_;
    bool sending_ = false;
};

// The footer's About entry: a stack of pages of its own that starts with the about page. A legal
// page takes the about page's place and its back button brings a new one; the third-party
// licences lie on top of the about page and go back to it.
class AboutScreen : public QWidget {
    Q_OBJECT

public:
    explicit AboutScreen(IssueReporter reporter, QWidget* parent = nullptr);

    QWidget* currentPage() const;
    int pageCount() const;
    MessageBar* messageBar() const { return messageBar_; }

private:
    AboutPage* makeAboutPage();
    void replaceCurrent(QWidget* page);
    void push(QWidget* page);
    void pop();

    IssueReporter reporter_;
    QStackedWidget* stack_;
    MessageBar* messageBar_;
};

}  // namespace orvelle::ui
