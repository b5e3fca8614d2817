// A launcher on a Wayland desktop, for the end-to-end tests: shows a window of its own, which the
// compositor focuses as it does any new window, then asks the compositor for an activation token
// as a launcher does before it starts a program, prints it on a line of its own and keeps its
// window until its standard input closes.
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Launcher {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    xdg_activation_v1* activation = nullptr;
    bool configured = false;
    std::string token;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* launcher = static_cast<Launcher*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        launcher->compositor =
            static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        launcher->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        launcher->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        launcher->activation =
            static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemoved};

void ping(void*, xdg_wm_base* shell, uint32_t serial)
{
    xdg_wm_base_pong(shell, serial);
}

const xdg_wm_base_listener shellListener{ping};

void surfaceConfigured(void* data, xdg_surface* surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    static_cast<Launcher*>(data)->configured = true;
}

const xdg_surface_listener surfaceListener{surfaceConfigured};

void tokenDone(void* data, xdg_activation_token_v1*, const char* token)
{
    static_cast<Launcher*>(data)->token = token;
}

const xdg_activation_token_v1_listener tokenListener{tokenDone};

// A white square: a surface is shown only once it has content.
wl_buffer* whiteBuffer(wl_shm* shm, int size)
{
    const int stride = size * 4;
    const int bytes = stride * size;
    const int fd = memfd_create("launcher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, bytes) != 0)
        return nullptr;
    void* pixels = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return nullptr;
    std::memset(pixels, 0xff, static_cast<size_t>(bytes));
    munmap(pixels, static_cast<size_t>(bytes));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, bytes);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size, size, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland-launcher: no Wayland display\n");
        return 1;
    }
    Launcher launcher;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &launcher);
    wl_display_roundtrip(display);
    if (!launcher.compositor || !launcher.shm || !launcher.shell || !launcher.activation) {
        std::fprintf(stderr, "wayland-launcher: the compositor lacks a window shell or xdg-activation\n");
        return 1;
    }
    xdg_wm_base_add_listener(launcher.shell, &shellListener, nullptr);

    wl_surface* surface = wl_compositor_create_surface(launcher.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(launcher.shell, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &launcher);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_set_app_id(toplevel, "e2e-launcher");
    xdg_toplevel_set_title(toplevel, "Launcher");
    wl_surface_commit(surface);
    while (!launcher.configured && wl_display_dispatch(display) >= 0) {
    }
    wl_surface_attach(surface, whiteBuffer(launcher.shm, 64), 0, 0);
    wl_surface_commit(surface);
    wl_display_roundtrip(display);

    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(launcher.activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, &launcher);
    xdg_activation_token_v1_set_surface(token, surface);
    xdg_activation_token_v1_set_app_id(token, "orvelle");
    xdg_activation_token_v1_commit(token);
    while (launcher.token.empty() && wl_display_dispatch(display) >= 0) {
    }
    if (launcher.token.empty())
        return 1;
    std::printf("%s\n", launcher.token.c_str());
    std::fflush(stdout);

    // Answer the compositor's pings while the test still needs the window.
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    while (true) {
        wl_display_flush(display);
        if (poll(waits, 2, -1) < 0)
            break;
        if (waits[0].revents != 0) {
            char ignored[64];
            if (read(STDIN_FILENO, ignored, sizeof ignored) <= 0)
                break;
        }
        if (waits[1].revents != 0 && wl_display_dispatch(display) < 0)
            break;
    }
    wl_display_disconnect(display);
    return 0;
}
