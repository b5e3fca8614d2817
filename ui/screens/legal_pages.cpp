#include "ui/l10n/window_texts.h"
#include "ui/screens/legal_pages.h"

#include "orvelle/build_settings.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/fading_scroll_view.h"
#include "ui/widgets/web_address.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

// The legal pages keep their header and their text 16 units in from the edges.
constexpr int kPageMargin = 16;
constexpr int kDocumentInset = 16;
// Lines of text read best up to about this width; wider views centre the column.
constexpr int kReadableWidth = 760;
constexpr int kBoxGap = 8;
constexpr int kLicenseTextHeight = 320;

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList stringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray()) list << item.toString();
    return list;
}

bool isWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http") ||
           url.scheme() == QLatin1String("mailto");
}

}  // namespace

QString documentHtml(Document document)
{
    QString resource;
    switch (document) {
        case Document::endUserLicense:
            resource = QStringLiteral(":/documents/end_user_license.html");
            break;
        case Document::privacyPolicy:
            resource = QStringLiteral(":/documents/privacy_policy.html");
            break;
        case Document::changelog:
            resource = QStringLiteral(":/documents/changelog.html");
            break;
    }
    // The addresses are settings of the build; the documents name them by placeholder.
    return readResource(resource)
        .replace(QLatin1String("@FAQ_URL@"), QString::fromUtf8(build::kFaqUrl))
        .replace(QLatin1String("@MAKER_URL@"), QString::fromUtf8(build::kMakerUrl))
        .replace(QLatin1String("@LINK_HOST@"), QString::fromUtf8(build::kLinkHost));
}

PageHeader::PageHeader(const QString& title, QWidget* parent)
    : QWidget(parent), back_(new QToolButton(this)), title_(new QLabel(title, this))
{
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setIcon(icon(IconId::Back));
    back_->setIconSize(QSize(16, 16));
    back_->setAutoRaise(true);
    back_->setToolTip(tr("Back"));
    back_->setAccessibleName(tr("Back"));
    title_->setObjectName(QStringLiteral("pageTitle"));
    applyTextStyle(title_, TextStyle::pageTitle);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(back_, 0, Qt::AlignVCenter);
    layout->addWidget(title_, 1);
    connect(back_, &QToolButton::clicked, this, &PageHeader::backRequested);
}

QString PageHeader::title() const
{
    return title_->text();
}

DocumentView::DocumentView(const QString& html, QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Links are the browser's business, never the view's: it would try to load them itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    viewport()->setBackgroundRole(QPalette::Window);
    document()->setDocumentMargin(kDocumentInset);
    // Section headings a step above the page's title would shout; these stay below it.
    document()->setDefaultStyleSheet(QStringLiteral("h1 { font-size: x-large; } h2 { font-size: large; }"));
    setHtml(html);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (isWebAddress(url))
            startOpening(url);
    });
}

void DocumentView::resizeEvent(QResizeEvent* event)
{
    // The view's new width, not the viewport's old one: the margins are set before the layout.
    const QScrollBar* bar = verticalScrollBar();
    const int available = event->size().width() - 2 * frameWidth() - (bar->isVisible() ? bar->width() : 0);
    const int spare = qMax(0, available - kReadableWidth);
    setViewportMargins(spare / 2, 0, spare - spare / 2, 0);
    QTextBrowser::resizeEvent(event);
}

LegalPage::LegalPage(const QString& title, Document document, QWidget* parent)
    : QWidget(parent), header_(new PageHeader(title, this)), view_(new DocumentView(documentHtml(document), this))
{
    auto* layout = new QVBoxLayout(this);
    // The document's own margin keeps its text off the edges; the view itself spans the page.
    layout->setContentsMargins(0, kPageMargin, 0, 0);
    layout->setSpacing(8);
    header_->setContentsMargins(kPageMargin, 0, kPageMargin, 0);
    layout->addWidget(header_);
    layout->addWidget(view_, 1);
    connect(header_, &PageHeader::backRequested, this, &LegalPage::backRequested);
}

QString EndUserLicensePage::pageTitle()
{
    return tr("End user license agreement");
}

EndUserLicensePage::EndUserLicensePage(QWidget* parent) : LegalPage(pageTitle(), Document::endUserLicense, parent)
{
    setObjectName(QStringLiteral("endUserLicensePage"));
}

QString PrivacyPolicyPage::pageTitle()
{
    return tr("Privacy policy");
}

PrivacyPolicyPage::PrivacyPolicyPage(QWidget* parent) : LegalPage(pageTitle(), Document::privacyPolicy, parent)
{
    setObjectName(QStringLiteral("privacyPolicyPage"));
}

QList<ThirdPartyComponent> thirdPartyComponents()
{
    QList<ThirdPartyComponent> components;
    const QJsonArray list =
        QJsonDocument::fromJson(readResource(QStringLiteral(":/third_party/components.json")).toUtf8()).array();
    for (const QJsonValue& entry : list) {
        const QJsonObject item = entry.toObject();
        components.append({item[QLatin1String("name")].toString(), item[QLatin1String("usedFor")].toString(),
                           item[QLatin1String("license")].toString(), item[QLatin1String("url")].toString(),
                           stringList(item[QLatin1String("libraries")]), stringList(item[QLatin1String("files")])});
    }
    return components;
}

QString licenseText(const ThirdPartyComponent& component)
{
    QStringList texts;
    for (const QString& file : component.files) {
        const QString text = readResource(QStringLiteral(":/third_party/") + file);
        if (text.isEmpty())
            return {};
        texts << text.trimmed();
    }
    return texts.join(QStringLiteral("\n\n\n"));
}

namespace {

ExpandableBox* componentBox(const ThirdPartyComponent& component)
{
    auto* title = new QWidget;
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(2);
    auto* name = new QLabel(component.name, title);
    applyTextStyle(name, TextStyle::body);
    QFont strong = name->font();
    strong.setWeight(QFont::DemiBold);
    name->setFont(strong);
    auto* license = new QLabel(component.license, title);
    applyTextStyle(license, TextStyle::caption);
    titleLayout->addWidget(name);
    titleLayout->addWidget(license);

    // Licence texts run to tens of kilobytes: made only for the boxes the user opens.
    auto makeBody = [component]() -> QWidget* {
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kBoxGap);
        auto* about = new QLabel(body);
        applyTextStyle(about, TextStyle::body);
        about->setWordWrap(true);
        about->setTextFormat(Qt::RichText);
        about->setText(
            QStringLiteral("%1<br><a href=\"%2\">%3</a>")
                .arg(component.usedFor.toHtmlEscaped(), component.url.toHtmlEscaped(), component.url.toHtmlEscaped()));
        about->setTextInteractionFlags(Qt::TextBrowserInteraction);
        QObject::connect(about, &QLabel::linkActivated, about, [](const QString& link) { startOpening(QUrl(link)); });
        auto* text = new QPlainTextEdit(body);
        text->setObjectName(QStringLiteral("licenseText"));
        text->setReadOnly(true);
        text->setPlainText(licenseText(component));
        text->setFixedHeight(kLicenseTextHeight);
        // The texts keep their own line breaks, as their authors laid them out.
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(text->font().pointSizeF() * 0.9);
        text->setFont(fixed);
        layout->addWidget(about);
        layout->addWidget(text);
        return body;
    };
    return new ExpandableBox(title, makeBody);
}

}  // namespace

QString ThirdPartyLicensesPage::pageTitle()
{
    return tr("Third party licenses");
}

ThirdPartyLicensesPage::ThirdPartyLicensesPage(QWidget* parent)
    : QWidget(parent), header_(new PageHeader(pageTitle(), this))
{
    setObjectName(QStringLiteral("thirdPartyLicensesPage"));
    // Qt's own page about Qt, in Qt's own words and language.
    auto* aboutQt = new QPushButton(l10n::standardLabel("About Qt", "QMessageBox"), header_);
    aboutQt->setObjectName(QStringLiteral("aboutQtButton"));
    header_->layout()->addWidget(aboutQt);
    connect(aboutQt, &QPushButton::clicked, this, [this] { QMessageBox::aboutQt(this); });

    auto* content = new QWidget;
    auto* boxes = new QVBoxLayout(content);
    boxes->setContentsMargins(0, kBoxGap, kBoxGap, kPageMargin);
    boxes->setSpacing(kBoxGap);
    for (const ThirdPartyComponent& component : thirdPartyComponents()) boxes->addWidget(componentBox(component));
    boxes->addStretch(1);
    auto* scroll = pageScrollArea(content, pageTitle());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    layout->setSpacing(8);
    layout->addWidget(header_);
    layout->addWidget(new FadingSingleChildScrollView(scroll, Qt::Vertical, this), 1);
    connect(header_, &PageHeader::backRequested, this, &ThirdPartyLicensesPage::backRequested);
}

}  // namespace orvelle::ui
