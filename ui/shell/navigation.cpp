#include "ui/shell/navigation.h"

#include <QCoreApplication>

namespace orvelle::ui {

const std::array<PaneEntry, 10>& paneEntries()
{
    using K = PaneEntryKind;
    using P = PanePlace;
    static const std::array<PaneEntry, 10> entries{{
        {K::screen, P::main, kCreatedLinksIndex, IconId::CreatedLinks,
         QT_TRANSLATE_NOOP("Navigation", "Last created links")},
        {K::screen, P::main, kOpenedLinksIndex, IconId::OpenedLinks,
         QT_TRANSLATE_NOOP("Navigation", "Last opened links")},
        {K::screen, P::main, kRelinkedPathsIndex, IconId::RelinkedPaths,
         QT_TRANSLATE_NOOP("Navigation", "Relinked paths")},
        {K::screen, P::main, kCloudProvidersIndex, IconId::CloudProviders,
         QT_TRANSLATE_NOOP("Navigation", "Cloud providers")},
        {K::screen, P::main, kSettingsIndex, IconId::Settings, QT_TRANSLATE_NOOP("Navigation", "Settings")},
        {K::separator, P::footer, std::nullopt, std::nullopt, nullptr},
        {K::helpAction, P::footer, std::nullopt, IconId::Help, QT_TRANSLATE_NOOP("Navigation", "Help")},
        {K::screen, P::footer, kChangelogIndex, IconId::Changelog, QT_TRANSLATE_NOOP("Navigation", "Changelog")},
        {K::screen, P::footer, kAboutIndex, IconId::About, QT_TRANSLATE_NOOP("Navigation", "About")},
        {K::makerAction, P::footer, std::nullopt, std::nullopt, QT_TRANSLATE_NOOP("Navigation", "made by Tollan")},
    }};
    return entries;
}

QString paneEntryText(const PaneEntry& entry)
{
    return entry.text ? QCoreApplication::translate("Navigation", entry.text) : QString();
}

QString screenTitle(int index)
{
    for (const PaneEntry& entry : paneEntries()) {
        if (entry.index == index)
            return paneEntryText(entry);
    }
    return {};
}

}  // namespace orvelle::ui
