#include "core/l10n/catalogue.h"

#include "orvelle/build_settings.h"
#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvelle::l10n {

QStringList translatedLanguages()
{
    return QString::fromLatin1(build::kTranslatedLanguages).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

Catalogue::Catalogue(QString name, QString folder) : name_(std::move(name)), folder_(std::move(folder)) {}

Catalogue::~Catalogue()
{
    use(QString());
}

QString Catalogue::language() const
{
    return translator_ ? language_ : QString();
}

bool Catalogue::use(const QString& language)
{
    if (translator_ && language_ == language)
        return true;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }
    language_.clear();
    // Only the listed languages: the stored language is whatever the settings file holds, and it
    // must not name a file of its own choosing.
    if (!translatedLanguages().contains(language) || !QCoreApplication::instance())
        return false;
    const QString file = folder_ + QLatin1Char('/') + name_ + QLatin1Char('_') + language + QStringLiteral(".qm");
    // Checked first: a missing file would have the translator try shorter names of its own.
    if (!QFileInfo::exists(file))
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    translator_ = translator;
    language_ = language;
    return true;
}

NotificationTexts::NotificationTexts() = default;
NotificationTexts::~NotificationTexts() = default;

Catalogue& NotificationTexts::texts()
{
    if (!texts_)
        texts_ = std::make_unique<Catalogue>(QStringLiteral("orvelle_notifications"));
    return *texts_;
}

void NotificationTexts::use()
{
    const QString code = settings::getLocale().languageCode;
    // QLocale maps deprecated codes to their current ones ("iw" reads as Hebrew); an empty code
    // would read as the system locale there, but here it simply means no language.
    const QString language = code.isEmpty() ? QString() : QLocale::languageToCode(QLocale(code).language());
    texts().use(language);
}

void NotificationTexts::usePickerTexts()
{
    use();
    // Qt's own translations of its standard labels, from Qt's installation.
    if (!pickerLabels_)
        pickerLabels_ =
            std::make_unique<Catalogue>(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    pickerLabels_->use(texts().language());
}

QString NotificationTexts::language() const
{
    return texts_ ? texts_->language() : QString();
}

}  // namespace orvelle::l10n
