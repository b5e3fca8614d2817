#include "platform/runtime/qprocess_runner.h"
#include "platform/runtime/qt_url_opener.h"

#include <QCoro/QCoroTask>

#include <gmock/gmock.h>

#include <chrono>

namespace orvelle {
namespace {

using namespace std::chrono_literals;

TEST(QProcessRunner, ArgumentsReachTheProgramUninterpreted)
{
    platform::QProcessRunner runner;
    const QStringList hostile{"a b", "\"quoted\"", "$HOME", "`id`", "x; echo pwned", "line\nbreak", "*"};
    const auto result = QCoro::waitFor(runner.run("/usr/bin/printf", QStringList{"%s|"} + hostile));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(QString::fromUtf8(result.standardOutput), hostile.join('|') + '|');
}

TEST(QProcessRunner, ExitStatusAndStartFailures)
{
    platform::QProcessRunner runner;
    const auto failed = QCoro::waitFor(runner.run("/bin/false", {}));
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.crashed);

    // QCoro::waitFor does not carry exceptions out, so the failure is caught inside a coroutine.
    auto startMissing = [&runner]() -> QCoro::Task<QString> {
        try {
            auto run = runner.run("/nonexistent/orvelle-tool", {});
            co_await run;
        } catch (const platform::ProcessStartError& e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return QString();
    };
    EXPECT_THAT(QCoro::waitFor(startMissing()).toStdString(), ::testing::StartsWith("cannot start /nonexistent/orvelle-tool"));
}

TEST(QProcessRunner, ATimeLimitStopsTheProgram)
{
    platform::QProcessRunner runner;
    platform::ProcessOptions options;
    options.timeout = 200ms;
    const auto result = QCoro::waitFor(runner.run("/bin/sleep", {"30"}, options));
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
}

TEST(QtUrlOpener, OpensOnlyWebAddresses)
{
    platform::QtUrlOpener opener;
    for (const char* url : {"file:///etc/passwd", "orvelle://link?p=x", "javascript:alert(1)", "not a url"})
        EXPECT_FALSE(QCoro::waitFor(opener.openUrl(QUrl(url)))) << url;
}

}  // namespace
}  // namespace orvelle
