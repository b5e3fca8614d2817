#include "ui/shell/orvelle_app.h"

#include "app/link_mac.h"
#include "orvelle/build_settings.h"
#include "diagnostics/failure.h"
#include "platform/appearance.h"
#include "platform/runtime/plugin_registry.h"
#include "platform/url_opener.h"
#include "ui/l10n/window_texts.h"
#include "storage/history_store.h"
#include "ui/screens/history_screen.h"
#include "ui/screens/placeholder_screen.h"
#include "ui/screens/relink_screen.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

QCoro::Task<> openAddress(QUrl address)
{
    auto opener = platform::PluginRegistry::instance().find<platform::UrlOpener>();
    if (!opener || !co_await opener->canOpenUrl(address))
        co_return;
    co_await opener->openUrl(address);
}

void startOpening(const char* address)
{
    failure::start(QStringLiteral("openUrl"), openAddress(QUrl(QString::fromUtf8(address))),
                   failure::Report::withoutWaiting);
}

bool isLinkText(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http") ||
                             url.scheme() == QLatin1String("orvelle"));
}

}  // namespace

QStringList dropRequest(const QMimeData& data)
{
    QStringList request;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                request.append(url.toLocalFile());
            else if (isLinkText(url.toString(QUrl::FullyEncoded)))
                request.append(url.toString(QUrl::FullyEncoded));
        }
        return request;
    }
    if (data.hasText()) {
        for (const QString& line : data.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString text = line.trimmed();
            if (isLinkText(text))
                request.append(text);
        }
    }
    return request;
}

OrvelleApp::OrvelleApp(QWidget* parent)
    : app::WindowContent(parent), language_(l10n::resolveLocale(AppState::locale).languageCode)
{
    setObjectName(QStringLiteral("orvelleApp"));
    // Before the first widget: each takes its texts when it is made. The language stays as read at
    // start-up; a later change of the system's does not reach an open window.
    l10n::installWindowTexts(language_);
    followAppearance(platform::PluginRegistry::instance().find<platform::AppearanceSource>().get(),
                     theme_.accentColor());
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    root_ = new Root([this](int index) { return makeScreen(index); }, this);
    layout->addWidget(root_);
    connect(root_, &Root::helpRequested, this, [] { startOpening(build::kFaqUrl); });
    connect(root_, &Root::makerRequested, this, [] { startOpening(build::kMakerUrl); });
}

void OrvelleApp::rebuild()
{
    root_->rebuild();
}

QWidget* OrvelleApp::makeScreen(int index)
{
    switch (index) {
        case kCreatedLinksIndex:
            return new CreatedLinkScreen(*historyStore);
        case kOpenedLinksIndex:
            return new OpenedLinkScreen(*historyStore);
        case kRelinkedPathsIndex:
            return new RelinkScreen(*historyStore);
        case kCloudProvidersIndex:
        case kSettingsIndex:
        case kChangelogIndex:
        case kAboutIndex:
            return new PlaceholderScreen(screenTitle(index));
        default:
            return nullptr;
    }
}

void OrvelleApp::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && !dropRequest(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void OrvelleApp::dropEvent(QDropEvent* event)
{
    const QStringList request = event->mimeData() ? dropRequest(*event->mimeData()) : QStringList();
    if (request.isEmpty())
        return;
    event->acceptProposedAction();
    link_mac::handOver(request);
}

}  // namespace orvelle::ui

extern "C" Q_DECL_EXPORT orvelle::app::WindowContent* orvelleMakeWindowContent()
{
    return new orvelle::ui::OrvelleApp();
}
