#include "ui/screens/screen_rules.h"

#include "ui/l10n/window_texts.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvelle::ui {
namespace {

// The replacements come from the window's real catalogue in the language installed.
struct WindowLanguage {
    explicit WindowLanguage(const char* language) { l10n::installWindowTexts(QString::fromLatin1(language)); }
    ~WindowLanguage() { l10n::installWindowTexts(QStringLiteral("en")); }
};

TEST(ScreenRulesTest, AStreamErrorWinsAndNoListYetReadsAsEmpty)
{
    const struct {
        const char* name;
        std::optional<QString> error;
        std::optional<qsizetype> count;
        ScreenState expected;
    } cases[] = {
        {"before the first delivery", std::nullopt, std::nullopt, ScreenState::empty},
        {"an empty list", std::nullopt, 0, ScreenState::empty},
        {"one entry", std::nullopt, 1, ScreenState::list},
        {"a full list", std::nullopt, 15, ScreenState::list},
        {"an error before any list", QStringLiteral("disk I/O error"), std::nullopt, ScreenState::error},
        {"an error with a list at hand", QStringLiteral("disk I/O error"), 3, ScreenState::error},
        {"an error without a message", QString(), 0, ScreenState::error},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenState(c.error, c.count), c.expected) << c.name;
}

TEST(ScreenRulesTest, HistoryActionsNeedTheValuesTheyUse)
{
    const QString path = QStringLiteral("/home/u/Drive/a.pdf");
    const QString link = QStringLiteral("https://orvelle.app/link?f=a.pdf");
    const struct {
        const char* name;
        HistoryEntry entry;
        HistoryActions expected;
    } cases[] = {
        {"everything there", {1, path, link, false}, {true, true, true}},
        {"folder flag set", {1, path, link, true}, {true, true, true}},
        {"no local path", {1, std::nullopt, link, false}, {false, true, true}},
        {"an empty local path", {1, QString(), link, false}, {false, true, true}},
        {"no folder flag", {1, path, link, std::nullopt}, {false, true, true}},
        {"no link", {1, path, std::nullopt, true}, {true, false, true}},
        {"an empty link", {1, path, QString(), true}, {true, false, true}},
        {"nothing at all", {1, std::nullopt, std::nullopt, std::nullopt}, {false, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(historyActions(c.entry), c.expected) << c.name;

    for (const RelinkedPath& entry : {RelinkedPath{1, QStringLiteral("/a"), QStringLiteral("/b")}, RelinkedPath{2, {}, {}}})
        EXPECT_EQ(relinkActions(entry), (RelinkActions{true, true})) << entry.id;
}

TEST(ScreenRulesTest, MissingTextsReadAsTheirReplacementInTheScreensLanguage)
{
    const QString path = QStringLiteral("/home/u/Drive/a.pdf");
    const QString link = QStringLiteral("https://orvelle.app/link?f=a.pdf");
    const struct {
        const char* name;
        HistoryEntry entry;
        const char* language;
        EntryTexts expected;
    } history[] = {
        {"both there", {1, path, link, true}, "en", {path, link}},
        {"no path", {1, std::nullopt, link, true}, "en", {"Local path not found", link}},
        {"empty path", {1, QString(), link, true}, "de", {"Lokaler Pfad nicht gefunden", link}},
        {"no link", {1, path, std::nullopt, true}, "de", {path, "Link nicht gefunden"}},
        {"neither", {1, std::nullopt, std::nullopt, std::nullopt}, "en", {"Local path not found", "Link not found"}},
        {"neither, in Spanish",
         {1, std::nullopt, QString(), false},
         "es",
         {"Ruta local no encontrada", "Enlace no encontrado"}},
    };
    for (const auto& c : history) {
        const WindowLanguage language(c.language);
        EXPECT_EQ(historyEntryTexts(c.entry), c.expected) << c.name;
    }

    const struct {
        const char* name;
        RelinkedPath entry;
        const char* language;
        EntryTexts expected;
    } relinked[] = {
        {"both there", {1, QStringLiteral("/src"), QStringLiteral("/dst")}, "en", {"/src", "/dst"}},
        {"no source", {1, std::nullopt, QStringLiteral("/dst")}, "en", {"Source not found", "/dst"}},
        {"no target", {1, QStringLiteral("/src"), std::nullopt}, "de", {"/src", "Ziel nicht gefunden"}},
        {"neither", {1, QString(), std::nullopt}, "de", {"Quelle nicht gefunden", "Ziel nicht gefunden"}},
        {"neither, in Spanish",
         {1, std::nullopt, std::nullopt},
         "es",
         {"Fuente no encontrada", "Destino no encontrado"}},
    };
    for (const auto& c : relinked) {
        const WindowLanguage language(c.language);
        EXPECT_EQ(relinkEntryTexts(c.entry), c.expected) << c.name;
    }
}

TEST(ScreenRulesTest, AnOpenEndsWithTheNoticeForHowItWent)
{
    using link::OpenRemoteUriResult;
    const struct {
        const char* name;
        OpenRemoteUriResult result;
        OpenNotice expected;
    } cases[] = {
        {"opened", {true}, OpenNotice::opened},
        {"revealed in a download folder", {true, true}, OpenNotice::openedByDefaultHandler},
        {"revealed for its extension", {true, false, true, QStringLiteral("run.sh")}, OpenNotice::opened},
        {"failed", {false}, OpenNotice::failed},
        {"failed, flags notwithstanding", {false, true, true, QStringLiteral("run.sh")}, OpenNotice::failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openNotice(c.result), c.expected) << c.name;
}

TEST(ScreenRulesTest, TheEmptyColumnSitsInTheMiddleOfTheUpperPartOfThePage)
{
    const struct {
        const char* name;
        QSize page;
        int textHeight;  // at any width
        QRect expected;
    } cases[] = {
        {"a roomy page", {600, 500}, 60, {150, 120, 300, 60}},
        {"exactly the column's width", {300, 100}, 20, {0, 20, 300, 20}},
        {"narrower than the column", {200, 400}, 80, {0, 80, 200, 80}},
        {"too short for the text", {600, 50}, 80, {150, 0, 300, 80}},
    };
    for (const auto& c : cases) {
        int askedWidth = -1;
        const QRect rect = emptyColumnRect(c.page, [&](int width) {
            askedWidth = width;
            return c.textHeight;
        });
        EXPECT_EQ(rect, c.expected) << c.name;
        EXPECT_EQ(askedWidth, c.expected.width()) << c.name;
    }
}

}  // namespace
}  // namespace orvelle::ui
