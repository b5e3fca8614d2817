#pragma once

#include "models/app_state.h"
#include "platform/platform_profile.h"

#include <QString>

#include <optional>

namespace orvelle::l10n {

// The window's texts in one language. The three tables hold no state but the desktop they speak
// of: the Mac's file manager is "Finder", every other desktop's is just the file manager.
// Standard button labels (Close, OK, Cancel) come from Qt's own translations, not from here.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "en", "de" or "es": screens that pick their own literal per language test this.
    virtual QString localeName() const = 0;

    // Navigation pane; the screens' page titles repeat these.
    virtual QString lastCreatedLinks() const = 0;
    virtual QString lastOpenedLinks() const = 0;
    virtual QString relinkedPaths() const = 0;
    virtual QString cloudProviders() const = 0;
    virtual QString settings() const = 0;
    virtual QString help() const = 0;
    virtual QString changelog() const = 0;
    virtual QString about() const = 0;
    virtual QString madeByTollan() const = 0;

    // Link history screens.
    virtual QString noLinksCreatedYet() const = 0;
    virtual QString yourLatestCreatedLinksWillBeShownHere() const = 0;
    virtual QString createLinkWithContextMenuEntry() const = 0;
    virtual QString noLinksOpenedYet() const = 0;
    virtual QString yourLatestOpenedLinksWillBeShownHere() const = 0;
    virtual QString localPathNotFound() const = 0;
    virtual QString link() const = 0;
    virtual QString open() const = 0;
    virtual QString copy() const = 0;
    // The entries' menu item, worded per screen; not the dialogs' standard Delete button.
    virtual QString deleteEntry() const = 0;
    virtual QString linkNotFound() const = 0;

    // Relinked paths screen.
    virtual QString noRelinkedPathsYet() const = 0;
    virtual QString linksThatNeededRelinkingWillBeShownHere() const = 0;
    virtual QString sourceNotFound() const = 0;
    virtual QString target() const = 0;
    virtual QString relink() const = 0;
    virtual QString targetNotFound() const = 0;
    virtual QString relinkSuccessful() const = 0;

    // A stream's error, worded alike in every language.
    QString error(const QString& message) const { return QStringLiteral("Error: ") + message; }

protected:
    explicit AppLocalizations(platform::OsFamily os) : os_(os) {}
    bool namesFinder() const { return os_ == platform::OsFamily::macOS; }

private:
    platform::OsFamily os_;
};

// The declarations every table repeats: one per text of the interface above.
#define ORVELLE_APP_LOCALIZATIONS_OVERRIDES \
    QString localeName() const override; \
    QString lastCreatedLinks() const override; \
    QString lastOpenedLinks() const override; \
    QString relinkedPaths() const override; \
    QString cloudProviders() const override; \
    QString settings() const override; \
    QString help() const override; \
    QString changelog() const override; \
    QString about() const override; \
    QString madeByTollan() const override; \
    QString noLinksCreatedYet() const override; \
    QString yourLatestCreatedLinksWillBeShownHere() const override; \
    QString createLinkWithContextMenuEntry() const override; \
    QString noLinksOpenedYet() const override; \
    QString yourLatestOpenedLinksWillBeShownHere() const override; \
    QString localPathNotFound() const override; \
    QString link() const override; \
    QString open() const override; \
    QString copy() const override; \
    QString deleteEntry() const override; \
    QString linkNotFound() const override; \
    QString noRelinkedPathsYet() const override; \
    QString linksThatNeededRelinkingWillBeShownHere() const override; \
    QString sourceNotFound() const override; \
    QString target() const override; \
    QString relink() const override; \
    QString targetNotFound() const override; \
    QString relinkSuccessful() const override;

class AppLocalizationsEn : public AppLocalizations {
public:
    explicit AppLocalizationsEn(platform::OsFamily os) : AppLocalizations(os) {}
    ORVELLE_APP_LOCALIZATIONS_OVERRIDES
};

class AppLocalizationsDe : public AppLocalizations {
public:
    explicit AppLocalizationsDe(platform::OsFamily os) : AppLocalizations(os) {}
    ORVELLE_APP_LOCALIZATIONS_OVERRIDES
};

class AppLocalizationsEs : public AppLocalizations {
public:
    explicit AppLocalizationsEs(platform::OsFamily os) : AppLocalizations(os) {}
    ORVELLE_APP_LOCALIZATIONS_OVERRIDES
};

// The table of the locale's language ("de", "en", "es"; country and script are ignored), for the
// given desktop or, without one, the registered platform profile's. Any other language throws
// std::invalid_argument naming the locale: callers resolve the locale first.
const AppLocalizations& lookupAppLocalizations(const Locale& locale);
const AppLocalizations& lookupAppLocalizations(const Locale& locale, platform::OsFamily os);

// The text-table delegate the window's frame asks for its texts.
class AppLocalizationsDelegate {
public:
    bool isSupported(const Locale& locale) const;
    // Synchronous, so that the first frame has its texts without waiting.
    const AppLocalizations& load(const Locale& locale) const { return lookupAppLocalizations(locale); }
    // The tables never change while the application runs.
    bool shouldReload(const AppLocalizationsDelegate&) const { return false; }
};

// The supported locale ("en", "de", "es", without country) that the run's locale resolves to;
// any other language, or none, resolves to English.
Locale resolveLocale(const std::optional<Locale>& runLocale);
// The table for the run's locale as read at start-up; a later change of the system language
// has no effect.
const AppLocalizations& appLocalizations();

}  // namespace orvelle::l10n
