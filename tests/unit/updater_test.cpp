#include "diagnostics/updater.h"
#include "models/app_state.h"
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

    AppState::reset();
    EXPECT_EQ(AppState::channel, QString::fromUtf8(build::kChannel));
    EXPECT_EQ(AppState::macUpdateUrl, updater::composeUpdateUrl(AppState::channel));
    EXPECT_EQ(AppState::updateUrl, AppState::macUpdateUrl);
}

}  // namespace
}  // namespace orvelle
