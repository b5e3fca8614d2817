#include "platform/runtime/plugin_loader.h"

#include "core/diagnostics/reporting/transport.h"
#include "platform/diagnostics.h"
#include "window_run.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <gmock/gmock.h>

#include <functional>

namespace orvelle::platform {
namespace {

using ::testing::HasSubstr;

// The HTTP transport stands for every plug-in of ours: small, and built into no test, so what is
// loaded can only have come from the plug-in's file.
TEST(PluginLoaderTest, APlugInIsLoadedFromThePlugInFolderOnceAndStaysForTheProcess)
{
    const QString file = pluginFile(reporting::kHttpTransportPlugin);
    EXPECT_EQ(QFileInfo(file).absolutePath(), pluginFolder());
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    QString error;
    reporting::TransportMaker* maker = loadPlugin<reporting::TransportMaker>(reporting::kHttpTransportPlugin, &error);
    ASSERT_NE(maker, nullptr) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_NE(maker->makeTransport(), nullptr);

    // A second load is the same plug-in, and the file stays mapped into the process.
    EXPECT_EQ(loadPlugin<reporting::TransportMaker>(reporting::kHttpTransportPlugin), maker);
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_THAT(maps.readAll().toStdString(), HasSubstr(QFileInfo(file).canonicalFilePath().toStdString()));
}

TEST(PluginLoaderTest, WhatCannotBeLoadedComesBackNamedWithItsReason)
{
    // Where a file that is no plug-in would lie; removed with the test.
    QTemporaryFile notAPlugin(pluginFolder() + QStringLiteral("/libOrvelleNotAPlugin-XXXXXX.so"));
    ASSERT_TRUE(notAPlugin.open());
    notAPlugin.write("not a library");
    notAPlugin.flush();
    const QString notAPluginName = QFileInfo(notAPlugin.fileName()).completeBaseName().mid(3);

    const struct Case {
        const char* what;
        std::function<void*(QString*)> load;
        std::vector<std::string> named;
    } cases[] = {
        {"a plug-in that is not there",
         [](QString* error) {
             return loadPlugin<reporting::TransportMaker>(QStringLiteral("OrvelleNoSuchPart"), error);
         },
         {"OrvelleNoSuchPart", pluginFile(QStringLiteral("OrvelleNoSuchPart")).toStdString(), "missing"}},
        {"a file that is no plug-in",
         [&](QString* error) { return loadPlugin<reporting::TransportMaker>(notAPluginName, error); },
         {notAPluginName.toStdString(), "cannot be loaded"}},
        {"a plug-in that provides another interface",
         [](QString* error) { return loadPlugin<host::WindowRun>(reporting::kHttpTransportPlugin, error); },
         {"OrvelleHttpTransport", ORVELLE_WINDOW_RUN_IID, "does not provide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(c.load(&error), nullptr);
        for (const std::string& part : c.named) EXPECT_THAT(error.toStdString(), HasSubstr(part));

        // Asked without a place for the reason, the loader says it in the platform's warnings.
        QStringList warnings;
        diagnostics::setWarningSink([&](const QString& message) { warnings.append(message); });
        EXPECT_EQ(c.load(nullptr), nullptr);
        diagnostics::setWarningSink({});
        EXPECT_EQ(warnings, QStringList{error});
    }
}

}  // namespace
}  // namespace orvelle::platform
