// A launcher on a Wayland desktop, for the end-to-end tests: shows a window of its own, which the
// compositor focuses as it does any new window, and on the first key or button the user presses
// in it asks the compositor for an activation token, as a launcher does before it starts the
// program the user picked: with that input's serial and seat, without which a desktop that
// guards its focus (GNOME) refuses to let the token move the focus.
//
// It tells the test what happens to it, a line each on standard output:
//   shown          the window is up and the compositor has seen its content
//   focused        the window has the keyboard focus
//   left           the window lost the keyboard focus
//   token TOKEN    the token the compositor issued for the program to start
// and keeps its window until its standard input closes.
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* surface = nullptr;
    bool configured = false;
    bool tokenAsked = false;
    std::string token;
};

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void tokenDone(void* data, xdg_activation_token_v1* request, const char* token)
{
    auto* launcher = static_cast<Launcher*>(data);
    launcher->token = token;
    xdg_activation_token_v1_destroy(request);
    say(std::string("token ") + token);
}

const xdg_activation_token_v1_listener tokenListener{tokenDone};

// What a launcher does when the user picks a program in it: the serial of that pick ties the
// token to the user's input, which is what lets the started program take the focus.
void askForToken(Launcher& launcher, uint32_t serial)
{
    if (launcher.tokenAsked)
        return;
    launcher.tokenAsked = true;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(launcher.activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, &launcher);
    xdg_activation_token_v1_set_serial(token, serial, launcher.seat);
    xdg_activation_token_v1_set_surface(token, launcher.surface);
    xdg_activation_token_v1_set_app_id(token, "orvelle");
    xdg_activation_token_v1_commit(token);
}

void keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t)
{
    close(fd);
}

void keyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*)
{
    if (surface == static_cast<Launcher*>(data)->surface)
        say("focused");
}

void keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface)
{
    if (surface == static_cast<Launcher*>(data)->surface)
        say("left");
}

void key(void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        askForToken(*static_cast<Launcher*>(data), serial);
}

void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener{keymap, keyboardEnter, keyboardLeave, key, modifiers, repeatInfo};

void pointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void motion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}

void button(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        askForToken(*static_cast<Launcher*>(data), serial);
}

void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void frame(void*, wl_pointer*) {}
void axisSource(void*, wl_pointer*, uint32_t) {}
void axisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void axisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener{pointerEnter, pointerLeave, motion,   button,       axis,
                                          frame,        axisSource,   axisStop, axisDiscrete, axisValue120};

// A seat gains its keyboard or pointer when the first such device appears, as a virtual one
// does once the test starts to type.
void capabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto* launcher = static_cast<Launcher*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !launcher->keyboard) {
        launcher->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(launcher->keyboard, &keyboardListener, launcher);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !launcher->pointer) {
        launcher->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(launcher->pointer, &pointerListener, launcher);
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{capabilities, seatName};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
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
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !launcher->seat) {
        launcher->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(launcher->seat, &seatListener, launcher);
    }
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
    if (!launcher.compositor || !launcher.shm || !launcher.shell || !launcher.activation || !launcher.seat) {
        std::fprintf(stderr, "wayland-launcher: the compositor lacks a window shell, a seat or xdg-activation\n");
        return 1;
    }
    xdg_wm_base_add_listener(launcher.shell, &shellListener, nullptr);

    launcher.surface = wl_compositor_create_surface(launcher.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(launcher.shell, launcher.surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &launcher);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_set_app_id(toplevel, "e2e-launcher");
    xdg_toplevel_set_title(toplevel, "Launcher");
    wl_surface_commit(launcher.surface);
    while (!launcher.configured && wl_display_dispatch(display) >= 0) {
    }
    wl_surface_attach(launcher.surface, whiteBuffer(launcher.shm, 64), 0, 0);
    wl_surface_commit(launcher.surface);
    wl_display_roundtrip(display);
    say("shown");

    // Answer the compositor's pings and take the user's input while the test still needs the
    // window.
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
