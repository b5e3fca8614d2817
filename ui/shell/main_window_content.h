#pragma once

#include "core/settings/notifiers.h"
#include "ui/theme/theme_notifier.h"

#include <QMimeData>
#include <QStringList>
#include <QWidget>

namespace orvelle {
class Core;
class HistoryStore;
}  // namespace orvelle

namespace orvelle::ui {

class Root;

// What a drop onto the window asks for: local files and folders by their paths, web and
// "orvelle" links by their text. Anything else is not ours to take.
QStringList dropRequest(const QMimeData& data);

// The top of the window: theme, language and texts for everything below, the store and the
// notifiers the screens are handed, and the navigation shell. Files, folders and links dropped
// onto it are handled like a hand-over from the system; a notification click the core passes on
// switches the shell to its page. Made, it has installed the window's texts for the run's locale
// (appState().locale), in place of those of an earlier window.
class MainWindowContent : public QWidget {
    Q_OBJECT

public:
    // Shows `store`'s lists; tells what the user does through the core's notifications and
    // follows the core's requests for a page.
    MainWindowContent(Core& core, HistoryStore& store, QWidget* parent = nullptr);

    Root* root() const { return root_; }
    // "en" or one of the translated languages: what the run's locale resolved to.
    const QString& language() const { return language_; }
    AppThemeNotifier& themeNotifier() { return theme_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeScreen(int index);
    void showRequestedPage(int index);

    Core& core_;
    HistoryStore& store_;
    AppStateNotifier appState_;
    SettingsStateNotifier settings_;
    AppThemeNotifier theme_;
    QString language_;
    Root* root_ = nullptr;
};

}  // namespace orvelle::ui
