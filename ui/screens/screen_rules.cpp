#include "ui/screens/screen_rules.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvelle::ui {

namespace {
constexpr int kEmptyColumnWidth = 300;
constexpr double kEmptyAreaShare = 0.6;
}  // namespace

ScreenState screenState(const std::optional<QString>& error, std::optional<qsizetype> entryCount)
{
    if (error)
        return ScreenState::error;
    if (!entryCount || *entryCount == 0)
        return ScreenState::empty;
    return ScreenState::list;
}

bool isPresent(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

HistoryActions historyActions(const HistoryEntry& entry)
{
    return {isPresent(entry.localPath) && entry.inParent.has_value(), isPresent(entry.link), true};
}

RelinkActions relinkActions(const RelinkedPath&)
{
    return {true, true};
}

QString shownText(const std::optional<QString>& text, const QString& replacement)
{
    return isPresent(text) ? *text : replacement;
}

// The screens' own contexts: a translator sees these beside the rest of their screen.
EntryTexts historyEntryTexts(const HistoryEntry& entry)
{
    return {
        shownText(entry.localPath, QCoreApplication::translate("orvelle::ui::HistoryScreen", "Local path not found")),
        shownText(entry.link, QCoreApplication::translate("orvelle::ui::HistoryScreen", "Link not found"))};
}

EntryTexts relinkEntryTexts(const RelinkedPath& entry)
{
    return {shownText(entry.src, QCoreApplication::translate("orvelle::ui::RelinkScreen", "Source not found")),
            shownText(entry.dst, QCoreApplication::translate("orvelle::ui::RelinkScreen", "Target not found"))};
}

OpenNotice openNotice(const link::OpenRemoteUriResult& result)
{
    if (!result.success)
        return OpenNotice::failed;
    if (result.downloadFallback)
        return OpenNotice::openedByDefaultHandler;
    return OpenNotice::opened;
}

QRect emptyColumnRect(const QSize& page, const std::function<int(int width)>& heightForWidth)
{
    const int width = std::min(kEmptyColumnWidth, page.width());
    const int height = heightForWidth(width);
    const int left = (page.width() - width) / 2;
    const int top = std::max(0, static_cast<int>((page.height() * kEmptyAreaShare - height) / 2));
    return {left, top, width, height};
}

}  // namespace orvelle::ui
