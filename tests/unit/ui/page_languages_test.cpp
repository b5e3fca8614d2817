// The pages of the window in each language, read through the real catalogues the way a window of
// a German or Spanish user builds them.
#include "core/app/core.h"
#include "core/models/app_state.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "core/storage/history_store.h"
#include "core/storage/object_database.h"
#include "ui/l10n/window_texts.h"
#include "ui/screens/about_screen.h"
#include "ui/screens/cloud_provider_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/main_window_content.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvelle::ui {
namespace {

class PageLanguagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ServiceRegistry::instance().set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile{platform::OsFamily::linuxDesktop, 6, {}}));
        ASSERT_TRUE(database_.isValid());
        store = std::make_unique<HistoryStore>(ObjectDatabase::open(database_.path()));
    }
    void TearDown() override
    {
        store.reset();
        platform::ServiceRegistry::instance().clear();
        l10n::installWindowTexts(QStringLiteral("en"));
    }

    static QStringList labels(const QWidget& page)
    {
        QStringList texts;
        for (const QLabel* label : page.findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    // The pages read the locale and the settings copies from the session's state, fresh for
    // each test.
    Core session_;
    QTemporaryDir database_;
    std::unique_ptr<HistoryStore> store;
};

TEST_F(PageLanguagesTest, TheNewPagesSpeakTheRunsLanguage)
{
    const struct {
        const char* language;
        const char* settingsCard;
        QStringList choices;
        const char* noProviders;
        const char* versionPrefix;
        const char* reportIssue;
        const char* emailError;
    } cases[] = {
        {"en", "Open files with", {"Application", "File manager", "\"Open with\" dialog"}, "No cloud providers detected",
         "Version: ", "Report issue", "Please enter a valid email address"},
        {"de", "Dateien öffnen mit", {"Anwendung", "Dateimanager", "\"Öffnen mit\" Dialog"}, "Keine Cloud-Anbieter gefunden",
         "Version: ", "Problem melden", "Bitte geben Sie eine gültige E-Mail-Adresse ein."},
        {"es", "Abrir archivos con", {"Aplicación", "Gestor de archivos", "Diálogo \"Abrir con\""},
         "No se detectaron proveedores de nube", "Versión: ", "Informar del problema",
         "Por favor, introduce una dirección de correo electrónico válida."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        appState().locale = Locale{QString::fromLatin1(c.language), {}};
        MainWindowContent app(session_, *store);

        app.root()->select(kSettingsIndex);
        auto* settings = qobject_cast<SettingsScreen*>(app.root()->screen());
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(labels(*settings).contains(QString::fromUtf8(c.settingsCard)));
        QStringList choices;
        for (int i = 0; i < settings->openFilesWithBox()->count(); ++i)
            choices << settings->openFilesWithBox()->itemText(i);
        EXPECT_EQ(choices, c.choices);

        app.root()->select(kCloudProvidersIndex);
        EXPECT_TRUE(labels(*app.root()->screen()).contains(QString::fromUtf8(c.noProviders)));

        EXPECT_TRUE(AppIconWidget::versionLine().startsWith(QString::fromUtf8(c.versionPrefix)));
        EXPECT_EQ(AppIconWidget::reportIssueText(), QString::fromUtf8(c.reportIssue));
        EXPECT_EQ(AboutPage::validateEmail(QStringLiteral("no-at-sign")), QString::fromUtf8(c.emailError));
    }
}

}  // namespace
}  // namespace orvelle::ui
