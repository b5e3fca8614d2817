#include "ui/shell/navigation.h"

#include "ui/l10n/app_localizations.h"

namespace orvelle::ui {

const std::array<PaneEntry, 10>& paneEntries()
{
    using L = l10n::AppLocalizations;
    using K = PaneEntryKind;
    using P = PanePlace;
    static const std::array<PaneEntry, 10> entries{{
        {K::screen, P::main, kCreatedLinksIndex, IconId::CreatedLinks, &L::lastCreatedLinks},
        {K::screen, P::main, kOpenedLinksIndex, IconId::OpenedLinks, &L::lastOpenedLinks},
        {K::screen, P::main, kRelinkedPathsIndex, IconId::RelinkedPaths, &L::relinkedPaths},
        {K::screen, P::main, kCloudProvidersIndex, IconId::CloudProviders, &L::cloudProviders},
        {K::screen, P::main, kSettingsIndex, IconId::Settings, &L::settings},
        {K::separator, P::footer, std::nullopt, std::nullopt, nullptr},
        {K::helpAction, P::footer, std::nullopt, IconId::Help, &L::help},
        {K::screen, P::footer, kChangelogIndex, IconId::Changelog, &L::changelog},
        {K::screen, P::footer, kAboutIndex, IconId::About, &L::about},
        {K::makerAction, P::footer, std::nullopt, std::nullopt, &L::madeByTollan},
    }};
    return entries;
}

int selectionForBuild(int selected, AppAction& pending)
{
    if (pending != AppAction::navigateSettings)
        return selected;
    pending = AppAction::none;
    return kSettingsIndex;
}

}  // namespace orvelle::ui
