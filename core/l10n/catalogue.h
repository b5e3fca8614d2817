#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

namespace orvelle::l10n {

// The languages the build has translations for, from the build settings. English, the language of
// the texts in the code, needs none and is not among them.
QStringList translatedLanguages();

// One catalogue of translated texts, installed into the application so that tr() and
// QCoreApplication::translate() find them, in one language at a time. The build embeds each
// language's catalogue as <folder>/<name>_<language>.qm.
class Catalogue {
public:
    // Our own catalogues live in the resources of the library that uses them.
    explicit Catalogue(QString name, QString folder = QStringLiteral(":/i18n"));
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Installs the texts of the language in place of the ones installed before. English, and any
    // language the build has no translations for, leave none installed: the texts in the code show.
    // Returns whether a translation is installed now. Loads nothing when the language stays.
    bool use(const QString& language);
    // The installed translation's language; empty when none is installed.
    QString language() const;

private:
    QString name_;
    QString folder_;
    QString language_;
    QPointer<QTranslator> translator_;
};

// Texts that a run without a window may show (notifications and picker titles), in the language
// of the moment: the stored language, else the system's, with a deprecated language code read as
// its current one. Each catalogue loads when its first text is about to be made; a run that shows
// none never loads them.
class NotificationTexts {
public:
    NotificationTexts();
    ~NotificationTexts();
    NotificationTexts(const NotificationTexts&) = delete;
    NotificationTexts& operator=(const NotificationTexts&) = delete;

    // Called before a notification's text is made.
    void use();
    // A picker's texts: its title as the notification texts above, and its buttons (Open,
    // Cancel, ...) in Qt's own wording of the same language, which a run without a window has not
    // loaded.
    void usePickerTexts();
    // The language the notification texts were last installed for; empty for English or none yet.
    QString language() const;

private:
    Catalogue& texts();

    std::unique_ptr<Catalogue> texts_;
    std::unique_ptr<Catalogue> pickerLabels_;
};

}  // namespace orvelle::l10n
