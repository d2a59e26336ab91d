#include "xframes.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// FNV-1a over 64-bit words: a frame of a few megabytes in about a millisecond.
std::uint64_t digest(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t h = 1469598103934665603ULL;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 1099511628211ULL;
    }
    for (; i < size; ++i)
        h = (h ^ bytes[i]) * 1099511628211ULL;
    return h;
}

// Starts `argv` with its standard output on `out` (-1: /dev/null), errors discarded; its pid,
// 0 when it could not start.
int start(std::vector<std::string> argv, int out, const std::string& display = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : 0;
}

void stop(int pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace

namespace {

// The X server and manager of the bench, ended when the bench is interrupted.
int g_server = 0;
int g_manager = 0;

void interrupted(int signal) {
    for (int pid : {g_manager, g_server})
        if (pid > 0)
            kill(pid, SIGTERM);
    _exit(128 + signal);
}

} // namespace

XServer::XServer(int width, int height) {
    // A display number unlikely to be another program's (never :0, the desktop's); Xvfb ends
    // at once on one already taken, and another is tried.
    std::srand(unsigned(getpid()));
    for (int attempt = 0; attempt < 20 && m_display.empty(); ++attempt) {
        const std::string display = ":" + std::to_string(100 + std::rand() % 800);
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_server = start({"Xvfb", display, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                          std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                          "tcp"},
                         -1);
        close(fds[1]);
        // Xvfb writes the display's number once it listens.
        std::string number;
        char c = 0;
        while (m_server > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            m_display = ":" + number;
        else if (m_server > 0)
            waitpid(m_server, nullptr, 0);
    }
    if (m_display.empty())
        return;
    g_server = m_server;
    m_manager = start({"openbox"}, -1, m_display);
    g_manager = m_manager;
    signal(SIGINT, interrupted);
    signal(SIGTERM, interrupted);
    // The manager takes the screen within a moment; a window mapped before would go unmanaged.
    XFrames probe(m_display);
    for (int i = 0; i < 100 && m_manager > 0; ++i) {
        if (probe.managerRunning())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

XServer::~XServer() {
    stop(m_manager);
    stop(m_server);
    g_manager = g_server = 0;
}

XFrames::XFrames(const std::string& display) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.c_str(), &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_pidAtom = atom("_NET_WM_PID");
}

XFrames::~XFrames() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XFrames::managerRunning() {
    const std::uint32_t check = atom("_NET_SUPPORTING_WM_CHECK");
    auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

std::uint32_t XFrames::atom(const char* name) {
    auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : 0;
}

bool XFrames::ownedBy(std::uint32_t window, std::int64_t pid) {
    auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), 4);
    if (value != pid)
        return false;
    auto attributes = own(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<std::uint32_t> XFrames::windowOf(std::int64_t pid) {
    if (!m_connection)
        return std::nullopt;
    // The root's children: clients without a manager, or the manager's frames holding them.
    auto top =
        own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!top)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(top.get());
    const int count = xcb_query_tree_children_length(top.get());
    for (int i = 0; i < count; ++i) {
        if (ownedBy(children[i], pid))
            return children[i];
        auto inner = own(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, children[i]), nullptr));
        if (!inner)
            continue;
        const xcb_window_t* clients = xcb_query_tree_children(inner.get());
        for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j)
            if (ownedBy(clients[j], pid))
                return clients[j];
    }
    return std::nullopt;
}

std::optional<std::uint64_t> XFrames::frame(std::uint32_t window) {
    auto geometry =
        own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!geometry)
        return std::nullopt;
    auto image =
        own(xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr));
    if (!image)
        return std::nullopt;
    return digest(xcb_get_image_data(image.get()),
                  std::size_t(xcb_get_image_data_length(image.get()))) ^
           (std::uint64_t(geometry->width) << 48 | std::uint64_t(geometry->height) << 32);
}
