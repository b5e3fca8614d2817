#include "ui/screens/changelog_screen.h"

#include "ui/screens/legal_pages.h"
#include "ui/shell/navigation.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/fading_scroll_view.h"
#include "ui/widgets/web_address.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

constexpr int kPageMargin = 24;
constexpr int kReadableWidth = 760;

}  // namespace

ChangelogPage::ChangelogPage(QWidget* parent) : QWidget(parent), notes_(new QLabel)
{
    setObjectName(QStringLiteral("changelogPage"));
    auto* title = new QLabel(screenTitle(kChangelogIndex), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    applyTextStyle(title, TextStyle::pageTitle);

    notes_->setObjectName(QStringLiteral("releaseNotes"));
    applyTextStyle(notes_, TextStyle::body);
    notes_->setTextFormat(Qt::RichText);
    notes_->setWordWrap(true);
    notes_->setText(documentHtml(Document::changelog));
    notes_->setMaximumWidth(kReadableWidth);
    notes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable and copyable; links go to the browser, never into the label.
    notes_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    notes_->setOpenExternalLinks(false);
    connect(notes_, &QLabel::linkActivated, this, [](const QString& link) {
        const QUrl url(link);
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            startOpening(url);
    });

    auto* content = new QWidget;
    auto* column = new QHBoxLayout(content);
    column->setContentsMargins(0, 0, 8, kPageMargin);
    column->addStretch(0);
    column->addWidget(notes_, 1, Qt::AlignTop | Qt::AlignHCenter);
    column->addStretch(0);

    auto* scroll = pageScrollArea(content, screenTitle(kChangelogIndex));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(new FadingSingleChildScrollView(scroll, Qt::Vertical, this), 1);
}

ChangelogScreen::ChangelogScreen(QWidget* parent) : QWidget(parent), stack_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("changelogScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    stack_->addWidget(new ChangelogPage);
}

QWidget* ChangelogScreen::currentPage() const
{
    return stack_->currentWidget();
}

}  // namespace orvelle::ui
