#include "app_localizations.h"

#include "platform/runtime/plugin_registry.h"

#include <stdexcept>

namespace orvelle::l10n {

QString AppLocalizationsEn::localeName() const
{
    return QStringLiteral("en");
}
QString AppLocalizationsEn::lastCreatedLinks() const
{
    return QStringLiteral("Last created links");
}
QString AppLocalizationsEn::lastOpenedLinks() const
{
    return QStringLiteral("Last opened links");
}
QString AppLocalizationsEn::relinkedPaths() const
{
    return QStringLiteral("Relinked paths");
}
QString AppLocalizationsEn::cloudProviders() const
{
    return QStringLiteral("Cloud providers");
}
QString AppLocalizationsEn::settings() const
{
    return QStringLiteral("Settings");
}
QString AppLocalizationsEn::help() const
{
    return QStringLiteral("Help");
}
QString AppLocalizationsEn::changelog() const
{
    return QStringLiteral("Changelog");
}
QString AppLocalizationsEn::about() const
{
    return QStringLiteral("About");
}
QString AppLocalizationsEn::madeByTollan() const
{
    return QStringLiteral("made by Tollan");
}
QString AppLocalizationsEn::noLinksCreatedYet() const
{
    return QStringLiteral("No links created yet");
}
QString AppLocalizationsEn::yourLatestCreatedLinksWillBeShownHere() const
{
    return QStringLiteral("Your latest created links will be shown here.");
}
QString AppLocalizationsEn::createLinkWithContextMenuEntry() const
{
    return namesFinder() ? QStringLiteral("Create a link by using the context menu entry in your finder.")
                         : QStringLiteral("Create a link by using the context menu entry in your file manager.");
}
QString AppLocalizationsEn::noLinksOpenedYet() const
{
    return QStringLiteral("No links opened yet");
}
QString AppLocalizationsEn::yourLatestOpenedLinksWillBeShownHere() const
{
    return QStringLiteral("Your latest opened links will be shown here.");
}
QString AppLocalizationsEn::localPathNotFound() const
{
    return QStringLiteral("Local path not found");
}
QString AppLocalizationsEn::link() const
{
    return QStringLiteral("Link");
}
QString AppLocalizationsEn::open() const
{
    return QStringLiteral("Open");
}
QString AppLocalizationsEn::copy() const
{
    return QStringLiteral("Copy");
}
QString AppLocalizationsEn::deleteEntry() const
{
    return QStringLiteral("Delete");
}
QString AppLocalizationsEn::linkNotFound() const
{
    return QStringLiteral("Link not found");
}
QString AppLocalizationsEn::noRelinkedPathsYet() const
{
    return QStringLiteral("No relinked paths yet");
}
QString AppLocalizationsEn::linksThatNeededRelinkingWillBeShownHere() const
{
    return QStringLiteral("Links that could not be found and needed relinking will be shown here.");
}
QString AppLocalizationsEn::sourceNotFound() const
{
    return QStringLiteral("Source not found");
}
QString AppLocalizationsEn::target() const
{
    return QStringLiteral("Target");
}
QString AppLocalizationsEn::relink() const
{
    return QStringLiteral("Relink");
}
QString AppLocalizationsEn::targetNotFound() const
{
    return QStringLiteral("Target not found");
}
QString AppLocalizationsEn::relinkSuccessful() const
{
    return QStringLiteral("Relink successful");
}

QString AppLocalizationsDe::localeName() const
{
    return QStringLiteral("de");
}
QString AppLocalizationsDe::lastCreatedLinks() const
{
    return QStringLiteral("Zuletzt erstellte Links");
}
QString AppLocalizationsDe::lastOpenedLinks() const
{
    return QStringLiteral("Zuletzt geöffnete Links");
}
QString AppLocalizationsDe::relinkedPaths() const
{
    return QStringLiteral("Verknüpfte Pfade");
}
QString AppLocalizationsDe::cloudProviders() const
{
    return QStringLiteral("Cloud-Anbieter");
}
QString AppLocalizationsDe::settings() const
{
    return QStringLiteral("Einstellungen");
}
QString AppLocalizationsDe::help() const
{
    return QStringLiteral("Hilfe");
}
QString AppLocalizationsDe::changelog() const
{
    return QStringLiteral("Änderungen");
}
QString AppLocalizationsDe::about() const
{
    return QStringLiteral("Über");
}
QString AppLocalizationsDe::madeByTollan() const
{
    return QStringLiteral("von Tollan");
}
QString AppLocalizationsDe::noLinksCreatedYet() const
{
    return QStringLiteral("Noch keine Links erstellt");
}
QString AppLocalizationsDe::yourLatestCreatedLinksWillBeShownHere() const
{
    return QStringLiteral("Ihre zuletzt erstellten Links werden hier angezeigt.");
}
QString AppLocalizationsDe::createLinkWithContextMenuEntry() const
{
    return namesFinder() ? QStringLiteral(
                               "Erstellen Sie eine Verknüpfung, indem Sie den Kontextmenüeintrag in Ihrem Finder "
                               "verwenden.")
                         : QStringLiteral(
                               "Erstellen Sie eine Verknüpfung, indem Sie den Kontextmenüeintrag in Ihrem "
                               "Dateimanager verwenden.");
}
QString AppLocalizationsDe::noLinksOpenedYet() const
{
    return QStringLiteral("Noch keine Links geöffnet");
}
QString AppLocalizationsDe::yourLatestOpenedLinksWillBeShownHere() const
{
    return QStringLiteral("Ihre zuletzt geöffneten Links werden hier angezeigt.");
}
QString AppLocalizationsDe::localPathNotFound() const
{
    return QStringLiteral("Lokaler Pfad nicht gefunden");
}
QString AppLocalizationsDe::link() const
{
    return QStringLiteral("Link");
}
QString AppLocalizationsDe::open() const
{
    return QStringLiteral("Öffnen");
}
QString AppLocalizationsDe::copy() const
{
    return QStringLiteral("Kopieren");
}
QString AppLocalizationsDe::deleteEntry() const
{
    return QStringLiteral("Löschen");
}
QString AppLocalizationsDe::linkNotFound() const
{
    return QStringLiteral("Link nicht gefunden");
}
QString AppLocalizationsDe::noRelinkedPathsYet() const
{
    return QStringLiteral("Keine neu verknüpften Pfade");
}
QString AppLocalizationsDe::linksThatNeededRelinkingWillBeShownHere() const
{
    return QStringLiteral(
        "Links, die nicht gefunden werden konnten und neu verlinkt werden mussten, werden hier angezeigt.");
}
QString AppLocalizationsDe::sourceNotFound() const
{
    return QStringLiteral("Quelle nicht gefunden");
}
QString AppLocalizationsDe::target() const
{
    return QStringLiteral("Ziel");
}
QString AppLocalizationsDe::relink() const
{
    return QStringLiteral("Neu verknüpfen");
}
QString AppLocalizationsDe::targetNotFound() const
{
    return QStringLiteral("Ziel nicht gefunden");
}
QString AppLocalizationsDe::relinkSuccessful() const
{
    return QStringLiteral("Neuverknüpfung erfolgreich");
}

QString AppLocalizationsEs::localeName() const
{
    return QStringLiteral("es");
}
QString AppLocalizationsEs::lastCreatedLinks() const
{
    return QStringLiteral("Últimos enlaces creados");
}
QString AppLocalizationsEs::lastOpenedLinks() const
{
    return QStringLiteral("Últimos enlaces abiertos");
}
QString AppLocalizationsEs::relinkedPaths() const
{
    return QStringLiteral("Caminos reenlazados");
}
QString AppLocalizationsEs::cloudProviders() const
{
    return QStringLiteral("Proveedores de nube");
}
QString AppLocalizationsEs::settings() const
{
    return QStringLiteral("Configuración");
}
QString AppLocalizationsEs::help() const
{
    return QStringLiteral("Ayuda");
}
QString AppLocalizationsEs::changelog() const
{
    return QStringLiteral("Registro de cambios");
}
QString AppLocalizationsEs::about() const
{
    return QStringLiteral("Acerca de");
}
QString AppLocalizationsEs::madeByTollan() const
{
    return QStringLiteral("hecho por Tollan");
}
QString AppLocalizationsEs::noLinksCreatedYet() const
{
    return QStringLiteral("Aún no se han creado enlaces");
}
QString AppLocalizationsEs::yourLatestCreatedLinksWillBeShownHere() const
{
    return QStringLiteral("Se mostrarán aquí tus últimos enlaces creados.");
}
QString AppLocalizationsEs::createLinkWithContextMenuEntry() const
{
    return namesFinder()
               ? QStringLiteral("Crea un enlace utilizando la entrada del menú contextual de tu buscador.")
               : QStringLiteral("Crea un enlace utilizando la entrada del menú contextual de tu gestor de archivos.");
}
QString AppLocalizationsEs::noLinksOpenedYet() const
{
    return QStringLiteral("Aún no hay enlaces abiertos");
}
QString AppLocalizationsEs::yourLatestOpenedLinksWillBeShownHere() const
{
    return QStringLiteral("Sus últimos enlaces abiertos se mostrarán aquí.");
}
QString AppLocalizationsEs::localPathNotFound() const
{
    return QStringLiteral("Ruta local no encontrada");
}
QString AppLocalizationsEs::link() const
{
    return QStringLiteral("Enlace");
}
QString AppLocalizationsEs::open() const
{
    return QStringLiteral("Abrir");
}
QString AppLocalizationsEs::copy() const
{
    return QStringLiteral("Copiar");
}
QString AppLocalizationsEs::deleteEntry() const
{
    return QStringLiteral("Borrar");
}
QString AppLocalizationsEs::linkNotFound() const
{
    return QStringLiteral("Enlace no encontrado");
}
QString AppLocalizationsEs::noRelinkedPathsYet() const
{
    return QStringLiteral("Aún no hay rutas reenlazadas");
}
QString AppLocalizationsEs::linksThatNeededRelinkingWillBeShownHere() const
{
    return QStringLiteral("Se mostrarán aquí los enlaces que no se pudieron encontrar y que necesitan reenlace.");
}
QString AppLocalizationsEs::sourceNotFound() const
{
    return QStringLiteral("Fuente no encontrada");
}
QString AppLocalizationsEs::target() const
{
    return QStringLiteral("Destino");
}
QString AppLocalizationsEs::relink() const
{
    return QStringLiteral("Reenlazar");
}
QString AppLocalizationsEs::targetNotFound() const
{
    return QStringLiteral("Destino no encontrado");
}
QString AppLocalizationsEs::relinkSuccessful() const
{
    return QStringLiteral("Reenlace con éxito");
}

namespace {

bool isSupportedLanguage(const QString& code)
{
    return code == QLatin1String("de") || code == QLatin1String("en") || code == QLatin1String("es");
}

platform::OsFamily registeredOs()
{
    if (auto profile = platform::PluginRegistry::instance().find<platform::PlatformProfile>())
        return profile->os;
    return platform::PlatformProfile::current().os;
}

}  // namespace

const AppLocalizations& lookupAppLocalizations(const Locale& locale)
{
    return lookupAppLocalizations(locale, registeredOs());
}

const AppLocalizations& lookupAppLocalizations(const Locale& locale, platform::OsFamily os)
{
    // Stateless apart from the desktop, so one instance of each serves the whole process.
    static const AppLocalizationsEn enMac(platform::OsFamily::macOS), enLinux(platform::OsFamily::linuxDesktop);
    static const AppLocalizationsDe deMac(platform::OsFamily::macOS), deLinux(platform::OsFamily::linuxDesktop);
    static const AppLocalizationsEs esMac(platform::OsFamily::macOS), esLinux(platform::OsFamily::linuxDesktop);
    const bool mac = os == platform::OsFamily::macOS;
    if (locale.languageCode == QLatin1String("de"))
        return mac ? static_cast<const AppLocalizations&>(deMac) : deLinux;
    if (locale.languageCode == QLatin1String("en"))
        return mac ? static_cast<const AppLocalizations&>(enMac) : enLinux;
    if (locale.languageCode == QLatin1String("es"))
        return mac ? static_cast<const AppLocalizations&>(esMac) : esLinux;

    QString name = locale.languageCode;
    if (!locale.countryCode.isEmpty())
        name += QLatin1Char('_') + locale.countryCode;
    throw std::invalid_argument("The text-table delegate failed to load unsupported locale \"" + name.toStdString() +
                                "\"");
}

bool AppLocalizationsDelegate::isSupported(const Locale& locale) const
{
    return isSupportedLanguage(locale.languageCode);
}

Locale resolveLocale(const std::optional<Locale>& runLocale)
{
    // The supported locales carry no country, so only the language can match.
    if (runLocale && isSupportedLanguage(runLocale->languageCode))
        return {runLocale->languageCode, {}};
    return {QStringLiteral("en"), {}};
}

const AppLocalizations& appLocalizations()
{
    return AppLocalizationsDelegate().load(resolveLocale(AppState::locale));
}

}  // namespace orvelle::l10n
