#include "ui/l10n/window_texts.h"

#include "core/l10n/catalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace orvelle::l10n {

Locale resolveLocale(const std::optional<Locale>& runLocale)
{
    if (runLocale && translatedLanguages().contains(runLocale->languageCode))
        return {runLocale->languageCode, {}};
    return {QStringLiteral("en"), {}};
}

bool installWindowTexts(const QString& language)
{
    // Ours are in this library's resources, and load with it; Qt's come with Qt.
    static Catalogue window(QStringLiteral("orvelle_window"));
    installStandardLabels(language);
    return window.use(language);
}

bool installStandardLabels(const QString& language)
{
    static Catalogue qtbase(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return qtbase.use(language);
}

QString standardLabel(const char* text, const char* qtContext)
{
    // Through variables, so that lupdate leaves Qt's texts to Qt's catalogue.
    return QCoreApplication::translate(qtContext, text);
}

}  // namespace orvelle::l10n
