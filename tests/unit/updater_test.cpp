#include "core/diagnostics/updater.h"
#include "core/app/core.h"
#include "core/models/app_state.h"
#include "orvelle/build_settings.h"

#include <gtest/gtest.h>

namespace orvelle {
namespace {

TEST(UpdaterTest, theFeedAddressFollowsTheChannel)
{
    const QString base = QString::fromUtf8(build::kUpdateFeedBase);
    ASSERT_TRUE(base.endsWith(QLatin1Char('/')));
    EXPECT_EQ(updater::composeUpdateUrl(QStringLiteral("RELEASE")),
              base + QStringLiteral("Orvelle/RELEASE/appcast.xml"));
    EXPECT_EQ(updater::composeUpdateUrl(QStringLiteral("LOCAL")), base + QStringLiteral("Orvelle/LOCAL/appcast.xml"));

    // The state a session starts with.
    Core session;
    EXPECT_EQ(appState().channel, QString::fromUtf8(build::kChannel));
    EXPECT_EQ(appState().macUpdateUrl, updater::composeUpdateUrl(appState().channel));
    EXPECT_EQ(appState().updateUrl, appState().macUpdateUrl);
}

}  // namespace
}  // namespace orvelle
