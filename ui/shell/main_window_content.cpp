#include "ui/shell/main_window_content.h"

#include "core/app/core.h"
#include "core/app/window_content.h"
#include "core/diagnostics/logger.h"
#include "core/models/app_state.h"
#include "orvelle/build_settings.h"
#include "platform/appearance.h"
#include "platform/handover.h"
#include "platform/runtime/service_registry.h"
#include "core/storage/history_store.h"
#include "ui/l10n/window_texts.h"
#include "ui/screens/about_screen.h"
#include "ui/screens/changelog_screen.h"
#include "ui/screens/cloud_provider_screen.h"
#include "ui/screens/history_screen.h"
#include "ui/screens/relink_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"
#include "ui/theme/theme.h"
#include "ui/widgets/web_address.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace orvelle::ui {

namespace {

void startOpening(const char* address)
{
    ui::startOpening(QUrl(QString::fromUtf8(address)));
}

std::optional<int> pageFor(AppAction action)
{
    switch (action) {
        case AppAction::navigateSettings:
            return kSettingsIndex;
        case AppAction::navigateCreatedLinks:
            return kCreatedLinksIndex;
        case AppAction::none:
            break;
    }
    return std::nullopt;
}

// Tells support which page a notification click ended up on.
void logShownForClick(int index)
{
    logInfo(index == kSettingsIndex
                ? QStringLiteral("The window shows the settings for a notification click")
                : QStringLiteral("The window shows the last created links for a notification click"));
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

MainWindowContent::MainWindowContent(Core& core, HistoryStore& store, QWidget* parent)
    : QWidget(parent), core_(core), store_(store), language_(l10n::resolveLocale(core.state.locale).languageCode)
{
    setObjectName(QStringLiteral("orvelleApp"));
    // Before the first widget: each takes its texts when it is made. The language stays as read at
    // start-up; a later change of the system's does not reach an open window.
    l10n::installWindowTexts(language_);
    followAppearance(platform::ServiceRegistry::instance().find<platform::AppearanceSource>().get(),
                     theme_.accentColor());
    setAcceptDrops(true);

    // A notification click that came before the window: the window opens on its page.
    const std::optional<int> requested = pageFor(std::exchange(core_.state.appAction, AppAction::none));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    root_ = new Root([this](int index) { return makeScreen(index); }, this, requested.value_or(kCreatedLinksIndex));
    layout->addWidget(root_);
    if (requested)
        logShownForClick(*requested);
    connect(root_, &Root::helpRequested, this, [] { startOpening(build::kFaqUrl); });
    connect(root_, &Root::makerRequested, this, [] { startOpening(build::kMakerUrl); });
    // Clicks while the window is open.
    app::WindowContentRequests& requests = core_.windowContent();
    connect(&requests, &app::WindowContentRequests::settingsRequested, this,
            [this] { showRequestedPage(kSettingsIndex); });
    connect(&requests, &app::WindowContentRequests::createdLinksRequested, this,
            [this] { showRequestedPage(kCreatedLinksIndex); });
}

void MainWindowContent::showRequestedPage(int index)
{
    root_->select(index);
    logShownForClick(index);
}

QWidget* MainWindowContent::makeScreen(int index)
{
    switch (index) {
        case kCreatedLinksIndex:
            return new CreatedLinkScreen(store_, core_.notifications());
        case kOpenedLinksIndex:
            return new OpenedLinkScreen(store_, core_.notifications());
        case kRelinkedPathsIndex:
            return new RelinkScreen(store_, core_.notifications());
        case kCloudProvidersIndex:
            return new CloudProviderScreen();
        case kSettingsIndex:
            return new SettingsScreen(settings_, store_);
        case kChangelogIndex:
            return new ChangelogScreen;
        case kAboutIndex:
            return new AboutScreen(issueReporter(core_.reporting()));
        default:
            return nullptr;
    }
}

void MainWindowContent::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && !dropRequest(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindowContent::dropEvent(QDropEvent* event)
{
    const QStringList request = event->mimeData() ? dropRequest(*event->mimeData()) : QStringList();
    if (request.isEmpty())
        return;
    event->acceptProposedAction();
    // One more hand-over, on the road of the ones the system makes.
    if (auto handOver = platform::ServiceRegistry::instance().find<platform::HandOver>())
        handOver->handOver(request);
}

}  // namespace orvelle::ui
