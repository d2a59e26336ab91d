#pragma once

// What an X server shows of a program, seen from outside it (xcb): its main window, found by
// the process id the window carries (_NET_WM_PID), and the pixels of that window, read back
// with GetImage, so that a benchmark sees the moment a frame reaches the screen without any
// hook inside the program.

#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

/// An X server of the bench's own: Xvfb on a free display (-displayfd) with openbox when it is
/// installed, both ended with the object.
class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    /// ":N", empty when Xvfb could not be started.
    const std::string& display() const { return m_display; }
    /// Whether openbox manages its windows.
    bool managed() const { return m_manager > 0; }

private:
    std::string m_display;
    int m_server = 0;
    int m_manager = 0;
};

class XFrames {
public:
    /// Connects to `display` (":12"); connected() says whether it worked.
    explicit XFrames(const std::string& display);
    ~XFrames();
    XFrames(const XFrames&) = delete;
    XFrames& operator=(const XFrames&) = delete;

    bool connected() const { return m_connection != nullptr; }
    /// The viewable top-level window of the process `pid` (the client window inside the
    /// manager's frame), or nothing yet.
    std::optional<std::uint32_t> windowOf(std::int64_t pid);
    /// A digest of the window's pixels as the server holds them now; nothing once the window
    /// has gone.
    std::optional<std::uint64_t> frame(std::uint32_t window);
    /// Whether a window manager has announced itself on the screen (EWMH).
    bool managerRunning();

private:
    bool ownedBy(std::uint32_t window, std::int64_t pid);
    std::uint32_t atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_pidAtom = 0;
};
