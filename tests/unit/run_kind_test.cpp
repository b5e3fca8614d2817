#include "displayless_run.h"

#include <gtest/gtest.h>

namespace orvelle::host {
namespace {

// Which runs go without a display connection is read from the command line alone: the runs with
// work that ends without the window, and never one that shows it.
TEST(RunKindTest, OnlyRunsWithPathsOrLinksToDoGoWithoutADisplay)
{
    const QString program = QStringLiteral("/usr/bin/orvelle");
    const QString link = QStringLiteral("https://orvelle.app/link?p=e3VzZXJ9L2EudHh0");
    struct Case {
        const char* name;
        QStringList arguments;
        bool startedOver;
        bool withoutDisplay;
    };
    const Case cases[] = {
        {"a path", {QStringLiteral("/home/u/a.txt")}, false, true},
        {"several paths", {QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/b.txt")}, false, true},
        {"a link", {link}, false, true},
        {"a link of the scheme", {QStringLiteral("orvelle://link/?p=e3VzZXJ9L2EudHh0")}, false, true},
        {"a path to open in its folder", {QStringLiteral("/home/u/a.txt<|>inParent")}, false, true},
        {"no arguments: the window", {}, false, false},
        {"a notification click", {QStringLiteral("--notification-payload=action=navigateSettings"), link}, false,
         false},
        {"started over to show a window", {link}, true, false},
        {"the installer hook", {QStringLiteral("--squirrel-install"), QStringLiteral("x")}, false, false},
        {"help", {QStringLiteral("--help")}, false, false},
        {"an unknown option", {QStringLiteral("--no-such-option")}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runsWithoutDisplay(QStringList{program} + c.arguments, c.startedOver), c.withoutDisplay);
    }
    EXPECT_FALSE(runsWithoutDisplay({}, false));
}

}  // namespace
}  // namespace orvelle::host
