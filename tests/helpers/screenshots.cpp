// Renders every screen of the window in each language and theme into PNG files, against a
// store filled the way a long-time user's is: long paths, entries with missing values, full
// lists. Usage: orvelle_screenshots <output folder>
#include "core/app/core.h"
#include "core/models/app_state.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "core/storage/history_store.h"
#include "core/storage/object_database.h"
#include "ui/screens/about_screen.h"
#include "ui/screens/file_extensions_list.h"
#include "ui/screens/issue_report_dialog.h"
#include "ui/screens/legal_pages.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/main_window_content.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"
#include "ui/theme/theme.h"
#include "ui/widgets/card_button.h"
#include "ui/widgets/expandable_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

using namespace orvelle;

namespace {

const QString kHome = QStringLiteral("/home/maria.gonzalez");

void fill(HistoryStore& store)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'765'000'000);
    const QStringList places = {
        QStringLiteral("/Dropbox/Projects/2026 Annual Report/Drafts/Chapter 3 - Market analysis and outlook (final, reviewed by legal).docx"),
        QStringLiteral("/Google Drive/My Drive/Photos/Holidays/Mallorca 2026/IMG_20260812_183455.jpg"),
        QStringLiteral("/Documents/Invoices/2026/November"),
        QStringLiteral("/Dropbox/Shared/Design/Logo variations v7.svg"),
        QStringLiteral("/Google Drive/Shared drives/Engineering/Specifications/Synchronisation protocol, revision 12.pdf"),
    };
    for (int i = 0; i < HistoryStore::kHistoryCap; ++i) {
        // Every entry its own file: the store keeps one entry per link.
        QString path = kHome + places[i % places.size()];
        if (i >= places.size())
            path.insert(path.lastIndexOf(QLatin1Char('/')), QStringLiteral("/Archive %1").arg(2026 - i / places.size()));
        const QString link = QStringLiteral("https://orvelle.app/link?p=%1&f=%2")
                                 .arg(QString::fromLatin1(path.toUtf8().toBase64(QByteArray::Base64UrlEncoding)))
                                 .arg(QFileInfo(path).fileName());
        CreatedLink created;
        created.srcPath = path;
        created.createdLink = link;
        created.timestamp = start.addSecs(i * 3600);
        created.inParent = i % 5 == 2;
        OpenedLink opened;
        opened.clickedLink = link;
        opened.dstPath = path;
        opened.timestamp = start.addSecs(i * 3600);
        opened.inParent = i % 5 == 2;
        // A few records from older versions lack a value.
        if (i == 13)
            created.srcPath.reset();
        if (i == 12)
            opened.dstPath.reset();
        if (i == 11)
            opened.inParent.reset();
        store.saveCreatedLink(created);
        store.saveOpenedLink(opened);
    }
    const QString relinked[][2] = {
        {QStringLiteral("/Users/maria/Library/CloudStorage/GoogleDrive-maria.gonzalez@example.com/My Drive/Projects"),
         kHome + QStringLiteral("/Google Drive/My Drive/Projects")},
        {QStringLiteral("/Users/maria/Dropbox/Shared/Design"), kHome + QStringLiteral("/Dropbox/Shared/Design")},
        {QStringLiteral("/Volumes/Archive/2019"), {}},
    };
    for (const auto& [src, dst] : relinked) {
        RelinkedPath path;
        path.src = src;
        if (!dst.isEmpty())
            path.dst = dst;
        store.saveRelinkedPath(path);
    }
}

bool save(QWidget& window, const QString& file)
{
    // Layouts settle through posted events; the picture is taken once they have.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    return window.grab().save(file);
}

// The about screen's further pages and the issue-report dialog, form and sending, under the
// given name prefix.
bool saveAboutPages(QWidget& window, ui::AboutScreen& about, const QString& prefix, int& written)
{
    using Card = ui::CardButton* (ui::AboutPage::*)() const;
    const struct {
        Card card;
        const char* name;
    } cards[] = {{&ui::AboutPage::endUserLicenseCard, "eula"},
                 {&ui::AboutPage::privacyPolicyCard, "privacy"},
                 {&ui::AboutPage::thirdPartyLicensesCard, "third-party"}};
    for (const auto& [card, name] : cards) {
        // Back from a legal page brings a new about page: each card is taken from the one shown.
        auto* page = qobject_cast<ui::AboutPage*>(about.currentPage());
        if (!page)
            return false;
        (page->*card)()->click();
        QApplication::processEvents();
        if (auto* box = about.currentPage()->findChild<ui::ExpandableBox*>())
            box->setExpanded(true);
        if (!save(window, prefix + QStringLiteral("-%1.png").arg(QString::fromLatin1(name))))
            return false;
        ++written;
        about.currentPage()->findChild<QToolButton*>(QStringLiteral("backButton"))->click();
        QApplication::processEvents();
    }

    auto* current = qobject_cast<ui::AboutPage*>(about.currentPage());
    if (!current)
        return false;
    QCoro::Task<> shown = current->showErrorReportDialog();
    ui::IssueReportDialog* dialog = current->reportDialog();
    if (!dialog)
        return false;
    if (!save(*dialog, prefix + QStringLiteral("-dialog.png")))
        return false;
    // What a user sees after a Send with an address that is not one and no description.
    dialog->emailField()->setText(QStringLiteral("maria.gonzalez@example"));
    dialog->validate();
    if (!save(*dialog, prefix + QStringLiteral("-dialog-errors.png")))
        return false;
    dialog->setSending(true);
    if (!save(*dialog, prefix + QStringLiteral("-dialog-sending.png")))
        return false;
    dialog->setSending(false);
    dialog->reject();
    QApplication::processEvents();
    written += 3;
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: orvelle_screenshots <output folder>\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);

    platform::ServiceRegistry::instance().set<platform::PlatformProfile>(
        std::make_shared<platform::PlatformProfile>(platform::PlatformProfile{platform::OsFamily::linuxDesktop, 6, {}}));
    QTemporaryDir filled;
    QTemporaryDir empty;
    {
        HistoryStore store(ObjectDatabase::open(filled.path()));
        fill(store);
    }

    // What the window reads of the process: its locale, the cloud drives, the settings copies.
    Core session;
    const char* screens[] = {"created", "opened", "relinked", "cloud", "settings", "changelog", "about"};
    int written = 0;
    for (const char* language : {"en", "de", "es"}) {
        for (const auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            const QString theme = appearance == platform::Appearance::light ? QStringLiteral("light") : QStringLiteral("dark");
            appState().locale = Locale{QString::fromLatin1(language), {}};
            for (const QString& folder : {filled.path(), empty.path()}) {
                const bool isEmpty = folder == empty.path();
                HistoryStore store(ObjectDatabase::open(folder));
                appState().cloudDrivePaths.clear();
                if (!isEmpty)
                    appState().cloudDrivePaths = {
                        {QStringLiteral("gdrive"),
                         {kHome + QStringLiteral("/Google Drive/My Drive"), kHome + QStringLiteral("/Google Drive/Shared drives")}},
                        {QStringLiteral("Dropbox"), {kHome + QStringLiteral("/Dropbox")}},
                        {QStringLiteral("Nextcloud"), {kHome + QStringLiteral("/Nextcloud")}},
                    };
                ui::MainWindowContent window(session, store);
                ui::applyTheme(window.themeNotifier().accentColor(), appearance);
                window.resize(800, 650);
                window.show();
                const int last = isEmpty ? ui::kCloudProvidersIndex : ui::kAboutIndex;
                for (int index = 0; index <= last; ++index) {
                    window.root()->select(index);
                    // The first entry open, the way a user looks at one.
                    if (auto* box = window.root()->screen()->findChild<ui::ExpandableBox*>())
                        box->setExpanded(true);
                    const QString name = QStringLiteral("%1/%2-%3-%4-%5%6.png")
                                             .arg(output, language, theme)
                                             .arg(index)
                                             .arg(QString::fromLatin1(screens[index]),
                                                  isEmpty ? QStringLiteral("-empty") : QString());
                    if (!save(window, name)) {
                        std::fprintf(stderr, "could not write %s\n", qPrintable(name));
                        return 1;
                    }
                    ++written;
                }
                if (isEmpty)
                    continue;
                auto* about = qobject_cast<ui::AboutScreen*>(window.root()->screen());
                const QString aboutPrefix =
                    QStringLiteral("%1/%2-%3-%4-about").arg(output, language, theme).arg(ui::kAboutIndex);
                if (!about || !saveAboutPages(window, *about, aboutPrefix, written)) {
                    std::fprintf(stderr, "could not render the about pages\n");
                    return 1;
                }
                // The settings in another open mode, without the extension list, and the list's
                // add dialog over the page.
                appState().openFilesWith = FileOpenType::openInExplorer;
                window.root()->select(ui::kCreatedLinksIndex);
                window.root()->select(ui::kSettingsIndex);
                const QString prefix =
                    QStringLiteral("%1/%2-%3-%4-settings").arg(output, language, theme).arg(ui::kSettingsIndex);
                if (!save(window, prefix + QStringLiteral("-file-manager.png")))
                    return 1;
                appState().openFilesWith = FileOpenType::openInApp;
                window.root()->select(ui::kCreatedLinksIndex);
                window.root()->select(ui::kSettingsIndex);
                auto* page = qobject_cast<ui::SettingsScreen*>(window.root()->screen());
                ui::AddFileExtensionDialog* dialog = page->extensionList()->openAddDialog();
                dialog->inputBox()->setText(QStringLiteral("exe"));
                if (!save(*dialog, prefix + QStringLiteral("-add-dialog.png")))
                    return 1;
                dialog->reject();
                written += 2;
            }
        }
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(output));
    return 0;
}
