#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

class QLabel;
class QToolButton;

namespace orvelle::ui {

// The documents the about and changelog screens show, held as HTML resources.
enum class Document { endUserLicense, privacyPolicy, changelog };

// The document's HTML with the build's addresses filled in.
QString documentHtml(Document document);

// A page's top row: a small back button and the page's title.
class PageHeader : public QWidget {
    Q_OBJECT

public:
    explicit PageHeader(const QString& title, QWidget* parent = nullptr);

    QToolButton* backButton() const { return back_; }
    QString title() const;

signals:
    void backRequested();

private:
    QToolButton* back_;
    QLabel* title_;
};

// An HTML document in a plain scrolling view on the page's own colour, its text in a column
// centred across the view. Links open in the default browser; the view itself never navigates.
class DocumentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit DocumentView(const QString& html, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The end user licence agreement or the privacy policy, under a header whose back button asks
// for the about page again.
class LegalPage : public QWidget {
    Q_OBJECT

public:
    PageHeader* header() const { return header_; }
    DocumentView* view() const { return view_; }

signals:
    void backRequested();

protected:
    LegalPage(const QString& title, Document document, QWidget* parent);

private:
    PageHeader* header_;
    DocumentView* view_;
};

class EndUserLicensePage : public LegalPage {
    Q_OBJECT

public:
    explicit EndUserLicensePage(QWidget* parent = nullptr);
    // Also the label of the about page's card that leads here.
    static QString pageTitle();
};

class PrivacyPolicyPage : public LegalPage {
    Q_OBJECT

public:
    explicit PrivacyPolicyPage(QWidget* parent = nullptr);
    static QString pageTitle();
};

// An open-source component this build contains, from the list the build keeps beside the
// licence texts.
struct ThirdPartyComponent {
    QString name;
    QString usedFor;
    QString license;
    QString url;
    // The start of the file names of the shared libraries it comes as ("libQt6").
    QStringList libraries;
    // Its notice and licence texts, in the order they are shown.
    QStringList files;
};

QList<ThirdPartyComponent> thirdPartyComponents();
// The component's texts one after the other; empty when one of them is missing.
QString licenseText(const ThirdPartyComponent& component);

// Every component with its licence, each in a box that opens to the licence's text, and Qt's
// own about box beside them.
class ThirdPartyLicensesPage : public QWidget {
    Q_OBJECT

public:
    explicit ThirdPartyLicensesPage(QWidget* parent = nullptr);
    static QString pageTitle();

    PageHeader* header() const { return header_; }

signals:
    void backRequested();

private:
    PageHeader* header_;
};

}  // namespace orvelle::ui
