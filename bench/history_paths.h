#pragma once

// What the window benchmark shows: fifteen files and folders, below the home folder, of the
// kind a long-time user has made links to. The runner stores them as orvelle's created links;
// the bare Qt program lists the same texts, so that both windows paint the same strings.
namespace orvelle::bench {

inline constexpr int kHistoryEntries = 15;

inline constexpr const char* kHistoryPaths[kHistoryEntries] = {
    "Dropbox/Projects/2026 Annual Report/Drafts/Chapter 3 - Market analysis and outlook (final).docx",
    "Google Drive/My Drive/Photos/Holidays/Mallorca 2026/IMG_20260812_183455.jpg",
    "Documents/Invoices/2026/November",
    "Dropbox/Shared/Design/Logo variations v7.svg",
    "Google Drive/Shared drives/Engineering/Specifications/Synchronisation protocol, revision 12.pdf",
    "Nextcloud/Family/Recipes/Grandma's apple cake.md",
    "OneDrive/Work/Quarterly reviews/Q3 2026/Team feedback summary - confidential.xlsx",
    "Dropbox/Projects/Website relaunch/Assets/hero-banner@2x.png",
    "Google Drive/My Drive/Tax/2025/Receipts",
    "Documents/Contracts/Apartment lease, Calle Mayor 14, signed 2026-03-01.pdf",
    "Nextcloud/Music/Rehearsals/2026-10-02 Band practice take 4.flac",
    "OneDrive/Work/Presentations/Kick-off meeting with the new logistics partner.pptx",
    "Dropbox/Shared/Clients/Hoffmann GmbH/Offer 2026-117 (revised).odt",
    "Google Drive/Shared drives/Marketing/Campaigns/Spring 2027/Brief v3 - comments resolved.docx",
    "Documents/Notes/Ideas for the garden.txt",
};

}  // namespace orvelle::bench
