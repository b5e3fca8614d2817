#pragma once

#include "core/app/core.h"
#include "core/diagnostics/logger.h"
#include "fakes/fake_path_service.h"
#include "platform/platform_profile.h"
#include "platform/runtime/platform_services.h"
#include "platform/runtime/service_registry.h"
#include "core/settings/settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace orvelle::testing {

// A private home, support folder and settings store per test: nothing the user owns is touched.
// Each test runs in a session of its own, so no state of an earlier test reaches it.
class TestEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Every test starts as a process does, with its log not open yet.
        ASSERT_TRUE(logger::closeLog(std::chrono::seconds(10)));
        platform::ServiceRegistry::instance().clear();
        paths_ = std::make_shared<platform::testing::FakePathService>(dir_.path());
        platform::ServiceRegistry::instance().set<platform::PathService>(paths_);
        // The Mac rules unless a test asks for another desktop.
        platform::registerDesktopRules(platform::ServiceRegistry::instance(),
                                       platform::PlatformProfile{platform::OsFamily::macOS, 14, {}});
        QDir().mkpath(paths_->homeFolder());
        session.emplace(withPrivateSettings(sessionOptions()));
    }

    void TearDown() override
    {
        session.reset();
        // Nothing logged later lands in this test's folder, which goes with it.
        EXPECT_TRUE(logger::closeLog(std::chrono::seconds(10)));
        platform::ServiceRegistry::instance().clear();
    }

    // What the test's session is made with; its settings are the test's own in any case.
    virtual Core::Options sessionOptions() const { return {}; }

    // Ends the test's session and starts a fresh one, as a new process would have it, over the
    // same settings file unless the options name another.
    void restartSession(Core::Options options)
    {
        session.reset();
        session.emplace(withPrivateSettings(std::move(options)));
    }

    // The test's settings file and an "en_US" system, where the options leave them open.
    Core::Options withPrivateSettings(Core::Options options) const
    {
        if (options.settings.iniPath.isEmpty())
            options.settings.iniPath = settingsFile();
        if (!options.settings.systemLocaleName)
            options.settings.systemLocaleName = [] { return QStringLiteral("en_US"); };
        return options;
    }

    QString settingsFile() const { return dir_.filePath(QStringLiteral("settings.ini")); }

    QString root() const { return dir_.path(); }
    QString supportFolder() const { return paths_->supportFolder(); }
    platform::testing::FakePathService& paths() const { return *paths_; }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the core keeps between requests, fresh for each test.
    std::optional<Core> session;

private:
    QTemporaryDir dir_;
    std::shared_ptr<platform::testing::FakePathService> paths_;
};

}  // namespace orvelle::testing
