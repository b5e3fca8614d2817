#pragma once

#include "core/links/link.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace orvelle::ui {

// What a list screen shows for the last delivery of its stream.
enum class ScreenState { error, empty, list };

// A stream error wins; no list yet counts as an empty one.
ScreenState screenState(const std::optional<QString>& error, std::optional<qsizetype> entryCount);

// An entry of a link history screen, whichever entity it comes from.
struct HistoryEntry {
    qint64 id = 0;
    std::optional<QString> localPath;
    std::optional<QString> link;
    std::optional<bool> inParent;

    bool operator==(const HistoryEntry&) const = default;
};

// A text field counts as present only with some text in it: an empty path opens nothing and
// an empty link copies nothing.
bool isPresent(const std::optional<QString>& text);

struct HistoryActions {
    bool open = false;
    bool copy = false;
    bool remove = false;

    bool operator==(const HistoryActions&) const = default;
};

struct RelinkActions {
    bool relink = false;
    bool remove = false;

    bool operator==(const RelinkActions&) const = default;
};

// Open needs the local path and the folder flag, Copy the link; Delete is always there.
HistoryActions historyActions(const HistoryEntry& entry);
// Both always: a relink of an incomplete entry answers false by itself.
RelinkActions relinkActions(const RelinkedPath& entry);

// The text shown for a field: the field, or the replacement when it is missing.
QString shownText(const std::optional<QString>& text, const QString& replacement);

struct EntryTexts {
    QString title;
    QString body;

    bool operator==(const EntryTexts&) const = default;
};

// In the language of the window's texts installed at the time.
EntryTexts historyEntryTexts(const HistoryEntry& entry);
EntryTexts relinkEntryTexts(const RelinkedPath& entry);

// The notification that ends an Open from a history screen. A file revealed because of its
// extension counts as opened here: the screens do not send the user to the extension list.
enum class OpenNotice { failed, openedByDefaultHandler, opened };
OpenNotice openNotice(const link::OpenRemoteUriResult& result);

// Where the empty state's column goes in a page of the given size: 300 wide (or the page's width
// when narrower), centred across, and centred down within the upper 60 % of the page (from its
// top when it is taller than that).
QRect emptyColumnRect(const QSize& page, const std::function<int(int width)>& heightForWidth);

}  // namespace orvelle::ui
