#include "portal_appearance.h"
#include "platform/linux/dbus/portal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPalette>

namespace orvelle::platform {

namespace {

const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
// A desktop without a portal must not hold the window's first picture back for long.
constexpr int kReadTimeoutMs = 2000;

// Older portals wrap Read's answer in one more variant than the interface declares.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

// 1 prefers dark, 2 prefers light, 0 (or anything unknown) states no preference.
std::optional<Appearance> fromColorScheme(const QVariant& value)
{
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    if (ok && scheme == 1)
        return Appearance::dark;
    if (ok && scheme == 2)
        return Appearance::light;
    return std::nullopt;
}

}  // namespace

PortalAppearance::PortalAppearance()
    : PortalAppearance([] { return QDBusConnection::sessionBus(); }, &PortalAppearance::paletteAppearance)
{
}

PortalAppearance::PortalAppearance(std::function<QDBusConnection()> bus, std::function<Appearance()> fallback)
    : bus_(std::move(bus)), fallback_(std::move(fallback))
{
}

Appearance PortalAppearance::paletteAppearance()
{
    return QGuiApplication::palette().window().color().lightness() < 128 ? Appearance::dark : Appearance::light;
}

std::optional<Appearance> PortalAppearance::current()
{
    if (!asked_)
        ask();
    return value_;
}

void PortalAppearance::ask()
{
    asked_ = true;
    // The guess is taken now, before the window replaces the platform's palette with ours.
    value_ = fallback_();
    QDBusConnection bus = bus_();
    if (!bus.isConnected())
        return;
    // The slot takes the whole message: a slot with a QDBusVariant parameter only connects
    // once something else in the process has registered that type.
    bus.connect(portal::kService, portal::kPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QDBusMessage)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portal::kService, portal::kPath, kSettingsInterface, QStringLiteral("Read"));
    read << kAppearanceGroup << kColorScheme;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // Without a portal the guess stands.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(fromColorScheme(reply.arguments().constFirst()));
    });
}

void PortalAppearance::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == kAppearanceGroup && arguments[1].toString() == kColorScheme)
        take(fromColorScheme(arguments[2]));
}

void PortalAppearance::take(std::optional<Appearance> value)
{
    if (value == value_)
        return;
    value_ = value;
    emit changed();
}

}  // namespace orvelle::platform
