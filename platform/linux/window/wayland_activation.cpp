#include "wayland_activation.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

namespace orvelle::platform {

namespace {

wl_display* displayOfApplication()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// Nothing while the window has no surface on the display: not shown, or shown no more.
wl_surface* surfaceOf(QWindow* window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window || !window->handle() || !window->isVisible())
        return nullptr;
    return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        *static_cast<xdg_activation_v1**>(data) =
            static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemoved};

// The compositor's xdg-activation, bound on a connection that Qt dispatches: the registry is read
// on a queue of ours, so that none of its events reach Qt, and what is bound then moves to Qt's
// queue, whose events Qt dispatches on this thread.
xdg_activation_v1* bindActivation(wl_display* display)
{
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    xdg_activation_v1* activation = nullptr;
    wl_registry_add_listener(registry, &registryListener, &activation);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (activation)
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(activation), nullptr);
    wl_event_queue_destroy(queue);
    return activation;
}

// One token asked for by the window, until the compositor has issued it. A child of the window:
// a window that goes first takes the request along, and the compositor's answer with it.
class OwnTokenRequest : public QObject {
public:
    OwnTokenRequest(QWindow& window, wl_display* display, xdg_activation_v1* activation, wl_surface* surface)
        : QObject(&window), window_(&window), display_(display), activation_(activation)
    {
        token_ = xdg_activation_v1_get_activation_token(activation_);
        xdg_activation_token_v1_add_listener(token_, &listener, this);
        xdg_activation_token_v1_set_surface(token_, surface);
        xdg_activation_token_v1_commit(token_);
        wl_display_flush(display_);
    }
    ~OwnTokenRequest() override
    {
        if (token_)
            xdg_activation_token_v1_destroy(token_);
        xdg_activation_v1_destroy(activation_);
    }
    OwnTokenRequest(const OwnTokenRequest&) = delete;
    OwnTokenRequest& operator=(const OwnTokenRequest&) = delete;

private:
    static void done(void* data, xdg_activation_token_v1*, const char* token)
    {
        auto* self = static_cast<OwnTokenRequest*>(data);
        xdg_activation_token_v1_destroy(self->token_);
        self->token_ = nullptr;
        if (wl_surface* surface = surfaceOf(self->window_)) {
            xdg_activation_v1_activate(self->activation_, token, surface);
            wl_display_flush(self->display_);
        }
        self->deleteLater();
    }
    static constexpr xdg_activation_token_v1_listener listener{done};

    QPointer<QWindow> window_;
    wl_display* display_;
    xdg_activation_v1* activation_;
    xdg_activation_token_v1* token_ = nullptr;
};

}  // namespace

bool activateWithOwnToken(QWindow& window)
{
    wl_display* display = displayOfApplication();
    wl_surface* surface = display ? surfaceOf(&window) : nullptr;
    if (!surface)
        return false;
    xdg_activation_v1* activation = bindActivation(display);
    if (!activation)
        return false;
    new OwnTokenRequest(window, display, activation, surface);
    return true;
}

}  // namespace orvelle::platform
