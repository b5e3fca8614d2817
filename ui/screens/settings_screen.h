#pragma once

#include "core/models/app_state.h"
#include "platform/platform_profile.h"
#include "ui/theme/icons.h"

#include <QWidget>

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
// each control follows its setting's property on the notifier, so what it shows is what is in
// effect, whoever changed it, without the page being built again. Opening files with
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

private:
    QWidget* makeFirstCard();
    void addSwitchCard(const char* key, IconId icon, const QString& title, const QString& description);
    // Two-way: the switch shows the notifier's property of that name and writes it when toggled.
    void bindSwitch(SwitchButton* button, const char* key);
    void showOpenFilesWith(FileOpenType value);
    void showOpenInAppPart(bool shown);
    void orderOpenInAppFocus();

    SettingsStateNotifier& notifier_;
    HistoryStore& store_;
    QWidget* cards_ = nullptr;
    QWidget* firstCard_ = nullptr;
    QComboBox* openFilesWith_ = nullptr;
    QWidget* openInAppPart_ = nullptr;
    FileExtensionsListWidget* extensionList_ = nullptr;
    SwitchButton* protection_ = nullptr;
};

}  // namespace orvelle::ui
