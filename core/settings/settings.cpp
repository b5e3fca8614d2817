#include "settings.h"

#include "platform/private_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <memory>

namespace orvelle::settings {
namespace {

// The store's file and its folder are the user's alone. QSettings writes a new file that takes
// over the mode of the one it replaces, so a file made 0600 before the first write stays so.
void keepPrivate(const QSettings& store)
{
    const QString file = store.fileName();
    platform::private_files::ensureFolder(QFileInfo(file).path());
    platform::private_files::ensureFile(file);
}

}  // namespace

Store::Store() : Store(Options{}) {}

Store::Store(Options options) : options_(std::move(options)) {}

Store::~Store() = default;

QSettings& Store::prefs()
{
    if (prefs_)
        return *prefs_;
    if (!options_.iniPath.isEmpty()) {
        prefs_ = std::make_unique<QSettings>(options_.iniPath, QSettings::IniFormat);
        keepPrivate(*prefs_);
    } else {
        prefs_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvelle"),
                                             QStringLiteral("Orvelle"));
#if !defined(Q_OS_DARWIN)
        // On a Mac the system's preferences service keeps the file, in a folder all applications share.
        keepPrivate(*prefs_);
#endif
    }
    // The process's core is never destroyed, and a window run ends when its window closes: what
    // the last change left pending is written as the application quits.
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        QSettings* const opened = prefs_.get();
        QObject::connect(application, &QCoreApplication::aboutToQuit, opened, [opened] { opened->sync(); });
    }
    return *prefs_;
}

QString Store::systemLocaleName() const
{
    return options_.systemLocaleName ? options_.systemLocaleName() : QLocale::system().name();
}

QSettings& prefs()
{
    return store().prefs();
}

bool getBool(const QString& key, bool defaultValue)
{
    const QVariant value = prefs().value(key);
    if (!value.isValid())
        return defaultValue;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Text formats (INI on Linux) give back a bool as the text "true" or "false".
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    throw SettingsTypeError(QStringLiteral("The value under \"%1\" is not a bool: %2")
                                .arg(key, value.toString())
                                .toStdString());
}

bool setBool(const QString& key, bool value)
{
    prefs().setValue(key, value);
    return prefs().status() == QSettings::NoError;
}

QString getString(const QString& key)
{
    const QVariant value = prefs().value(key);
    if (!value.isValid())
        return {};
    if (value.typeId() != QMetaType::QString)
        throw SettingsTypeError(QStringLiteral("The value under \"%1\" is not a text (type %2)")
                                    .arg(key, QString::fromLatin1(value.typeName()))
                                    .toStdString());
    return value.toString();
}

bool setString(const QString& key, const QString& value)
{
    prefs().setValue(key, value);
    return prefs().status() == QSettings::NoError;
}

template <>
bool get<bool>(const QString& key, const bool& defaultValue)
{
    return getBool(key, defaultValue);
}

template <>
QString get<QString>(const QString& key, const QString& defaultValue)
{
    return prefs().contains(key) ? getString(key) : defaultValue;
}

template <>
bool set<bool>(const QString& key, const bool& value)
{
    return setBool(key, value);
}

template <>
bool set<QString>(const QString& key, const QString& value)
{
    return setString(key, value);
}

Locale getLocale()
{
    const QString language = getLocaleLanguage();
    const QString country = getLocaleCountry();
    if (!language.isEmpty())
        return {language, country};

    const QStringList pieces = store().systemLocaleName().split(QLatin1Char('_'));
    return {pieces.value(0), pieces.size() >= 2 ? pieces.at(1) : QString()};
}

}  // namespace orvelle::settings

namespace orvelle {

void loadSettings()
{
#define ORVELLE_LOAD_SETTING(name, Name, Type, Stored, defaultValue) \
    appState().name = settings::fromStored<Type, Stored>(settings::get##Name());
    ORVELLE_SETTINGS(ORVELLE_LOAD_SETTING)
#undef ORVELLE_LOAD_SETTING
    appState().locale = settings::getLocale();
}

}  // namespace orvelle
