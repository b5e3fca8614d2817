#pragma once

#include "platform/platform_profile.h"
#include "fakes/fake_file_picker.h"
#include "fakes/recording_process_runner.h"
#include "core/diagnostics/logger.h"
#include "test_environment.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace orvelle::testing {

// A test home with a recording process runner, a scripted picker and an open log: nothing
// the code under test starts reaches the real desktop.
class PlatformTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        runner = std::make_shared<platform::testing::RecordingProcessRunner>();
        picker = std::make_shared<platform::testing::FakeFilePicker>();
        platform::ServiceRegistry::instance().set<platform::ProcessRunner>(runner);
        platform::ServiceRegistry::instance().set<platform::FilePicker>(picker);
        QCoro::waitFor(logger::initLogging());
    }

    // The desktop whose rules the core follows from now on, as the host registers them: the file
    // actions and cloud-drive locations are made from the services registered when first used.
    void useProfile(platform::OsFamily os, int osMajorVersion = 14, QString systemRoot = {})
    {
        platform::registerDesktopRules(platform::ServiceRegistry::instance(),
                                       platform::PlatformProfile{os, osMajorVersion, systemRoot});
    }

    // Everything logged so far.
    QString logText() const
    {
        EXPECT_TRUE(logger::flush(std::chrono::seconds(10)));
        return QString::fromUtf8(readFile(supportFolder() + QStringLiteral("/log/log_0.log")));
    }

    QString makeFolder(const QString& relative) const
    {
        const QString path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }

    QString makeFile(const QString& relative) const
    {
        const QString path = root() + QLatin1Char('/') + relative;
        writeFile(path, "x");
        return path;
    }

    std::shared_ptr<platform::testing::RecordingProcessRunner> runner;
    std::shared_ptr<platform::testing::FakeFilePicker> picker;
};

}  // namespace orvelle::testing
