/*
 * Fills gaps Qt leaves in dealing with an X11 window manager, using the xcb connection Qt already
 * holds. Each function first finds the native window with x11Window and returns quietly when there
 * is none, so a call before the window exists, or off X11, does nothing. clearIconicStartHint
 * rewrites WM_HINTS in place; frameExtentsBeforeMap reads _NET_FRAME_EXTENTS, or asks the window
 * manager for it and polls briefly; requestAbove sends a _NET_WM_STATE message. Replies are freed
 * by FreeReply, and every change is flushed at once so it does not sit in xcb's buffer.
 */
#include "NativeWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(TKW_HAVE_XCB) && !QT_CONFIG(xcb)
#undef TKW_HAVE_XCB
#endif

#ifdef TKW_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>
#endif

namespace NativeWindow {

#ifdef TKW_HAVE_XCB
namespace {

// Owns one xcb reply, frees it with std::free at scope exit and tests false when the request
// failed.
template <typename Reply> struct FreeReply {
    Reply* reply;
    ~FreeReply() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Usable once connection and window are both set, even when no root was found.
struct X11Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_window_t root = 0;
    explicit operator bool() const { return connection && window; }
};

// Only a window that exists natively is looked at: asking a widget for its
// id would make one.
X11Window x11Window(QWidget* widget)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !widget || !widget->windowHandle() || !widget->windowHandle()->handle())
        return {};
    X11Window w;
    w.connection = x11->connection();
    // winId is read only after handle() has shown the native window exists, so reading it creates
    // nothing.
    w.window = xcb_window_t(widget->windowHandle()->winId());
    if (w.connection) {
        // The root of the first screen is where client messages to the window manager are sent.
        if (const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(w.connection)).data)
            w.root = screen->root;
    }
    return w;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // With only_if_exists at 0 the server makes the atom if it is new; a failed request gives
    // XCB_ATOM_NONE.
    const FreeReply<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit items of a property, at most max of them.
std::vector<uint32_t> property32(const X11Window& w, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                 uint32_t max)
{
    // The length argument counts 32-bit items, so a max of 9 reads at most 36 bytes; a property of
    // another format or type reads as empty.
    const FreeReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        w.connection, xcb_get_property(w.connection, 0, window, property, type, 0, max), nullptr)};
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.reply));
    // The value length is in bytes, hence the division by 4.
    return std::vector<uint32_t>(items, items + xcb_get_property_value_length(reply.reply) / 4);
}

bool wmSupports(const X11Window& w, xcb_atom_t feature)
{
    // Reads at most 1024 atoms of the list the window manager advertises on the root.
    const auto supported = property32(w, w.root, atom(w.connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

void sendToWindowManager(const X11Window& w, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    // data32 has room for five items; the callers give at most four, and the rest stay zero.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w.window;
    event.type = type;
    int i = 0;
    for (uint32_t d : data)
        event.data.data32[i++] = d;
    // Sent to the root with the substructure masks, the form the window manager expects for client
    // messages of this kind.
    xcb_send_event(w.connection, 0, w.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(w.connection);
}

} // namespace
#endif

void clearIconicStartHint(QWidget* window)
{
#ifdef TKW_HAVE_XCB
    const X11Window w = x11Window(window);
    if (!w)
        return;
    // WM_HINTS: flags, input, initial state, then six items about icons and
    // the group that stay as they are.
    constexpr uint32_t kStateHint = 1u << 1;
    constexpr uint32_t kNormalState = 1;
    constexpr uint32_t kIconicState = 3;
    auto hints = property32(w, w.window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9);
    // Only hints that carry the state flag and ask for iconic (3) are touched; missing or short
    // hints are left alone.
    if (hints.size() < 3 || !(hints[0] & kStateHint) || hints[2] != kIconicState)
        return;
    // Only the initial state changes; the flags and every other item are written back as read.
    hints[2] = kNormalState;
    xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, w.window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        uint32_t(hints.size()), hints.data());
    xcb_flush(w.connection);
#else
    Q_UNUSED(window);
#endif
}

QMargins frameExtentsBeforeMap(QWidget* window)
{
#ifdef TKW_HAVE_XCB
    const X11Window w = x11Window(window);
    if (!w)
        return {};
    const xcb_atom_t extentsAtom = atom(w.connection, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = atom(w.connection, "_NET_REQUEST_FRAME_EXTENTS");
    auto extents = [&] { return property32(w, w.window, extentsAtom, XCB_ATOM_CARDINAL, 4); };
    // The property's order is left, right, top, bottom while QMargins takes left, top, right,
    // bottom: extents 4, 4, 24, 4 become QMargins(4, 24, 4, 4).
    auto margins = [](const std::vector<uint32_t>& e) {
        // Left, right, top, bottom.
        return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    };
    // Extents already set on the window are used without asking again.
    if (const auto known = extents(); known.size() == 4)
        return margins(known);
    // Asked only of a window manager that lists the request in _NET_SUPPORTED; one that did not
    // would never answer, and each start would wait out the full 250 ms.
    if (!request || !wmSupports(w, request))
        return {};
    sendToWindowManager(w, request, {});
    // The window manager answers by setting the property; a short wait is
    // all a start-up can afford if it never does.
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 250ms;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto known = extents(); known.size() == 4)
            return margins(known);
        // Each check is a round trip to the server; at 2 ms between them there are about 125 at
        // most.
        std::this_thread::sleep_for(2ms);
    }
    return {};
#else
    Q_UNUSED(window);
    return {};
#endif
}

void requestAbove(QWidget* window, bool above)
{
#ifdef TKW_HAVE_XCB
    // The message carries add (1) or remove (0), the ABOVE atom, no second property, then the
    // source.
    const X11Window w = x11Window(window);
    if (!w)
        return;
    // Source 1: an ordinary application.
    sendToWindowManager(w, atom(w.connection, "_NET_WM_STATE"),
                        {above ? 1u : 0u, atom(w.connection, "_NET_WM_STATE_ABOVE"), 0u, 1u});
#else
    Q_UNUSED(window);
    Q_UNUSED(above);
#endif
}

} // namespace NativeWindow
