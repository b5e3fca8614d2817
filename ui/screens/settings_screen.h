#pragma once

#include "models/app_state.h"
#include "platform/platform_profile.h"
#include "ui/theme/icons.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;

namespace orvelle {
class HistoryStore;
class SettingsStateNotifier;
}

namespace orvelle::ui {

class FileExtensionsListWidget;
class SwitchButton;

// The user's settings, one card each, showing the values the process holds now. Every change
// goes through the settings notifier, which keeps it for this run and stores it for the next;
// the page follows the notifier, so what it shows is what is in effect. Opening files with
// their application brings the list of extensions that are never opened directly and the
// switch that lifts the download folder's protection into the first card.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    SettingsScreen(SettingsStateNotifier& notifier, HistoryStore& store, QWidget* parent = nullptr);

    // How the choice reads in the active language. The second names the desktop's own file
    // manager: Finder on the Mac, the file manager elsewhere.
    static QString fileOpenTypeText(FileOpenType value, platform::OsFamily desktop);

    QComboBox* openFilesWithBox() const { return openFilesWith_; }
    // Present only while files open with their application.
    FileExtensionsListWidget* extensionList() const { return extensionList_; }
    SwitchButton* downloadProtectionSwitch() const { return protection_; }
    // The switch of a card by its settings key ("showNotificationOnOpen", ...).
    SwitchButton* switchFor(const char* key) const;

    // Shows what the process holds now; the notifier calls it after every change.
    void rebuild();

private:
    using SwitchUpdate = void (*)(SettingsStateNotifier& notifier, bool on);
    QWidget* makeFirstCard();
    void addSwitchCard(const char* key, IconId icon, const QString& title, const QString& description,
                       SwitchUpdate update);
    void showOpenInAppPart(bool shown);

    SettingsStateNotifier& notifier_;
    HistoryStore& store_;
    QWidget* cards_ = nullptr;
    QWidget* firstCard_ = nullptr;
    QComboBox* openFilesWith_ = nullptr;
    QWidget* openInAppPart_ = nullptr;
    FileExtensionsListWidget* extensionList_ = nullptr;
    SwitchButton* protection_ = nullptr;
    struct SwitchRow {
        const char* key;
        SwitchButton* button;
        // The application state's copy of the setting.
        std::optional<bool> AppState::*copy;
        bool whenUnset;
    };
    QList<SwitchRow> switches_;
};

}  // namespace orvelle::ui
