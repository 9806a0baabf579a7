/*
 * Answers whether the Up arrow is held by asking the X server over xcb, but only when the build
 * has xcb, Qt itself was built with it, and Qt runs on its X11 platform; in every other case the
 * answer is false. instance() returns a real object made on first use unless setInstance has
 * installed another, which it returns until nullptr is set again. TKW_HAVE_XCB is undefined when
 * Qt lacks xcb, so the native headers are never included there.
 */
#include "KeyState.h"

#include <QGuiApplication>

#if defined(TKW_HAVE_XCB) && !QT_CONFIG(xcb)
#undef TKW_HAVE_XCB
#endif

#ifdef TKW_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace
{

// The replacement a test installed, or nullptr; it is not owned here.
KeyState* g_override = nullptr;

#ifdef TKW_HAVE_XCB
constexpr xcb_keysym_t kUpKeysym = 0xff52; // XK_Up

// Frees an xcb reply with std::free when it goes out of scope, on every return path, including the
// early one when only one of the two replies arrived.
template <typename Reply> struct FreeReply {
    Reply* reply;
    ~FreeReply() { std::free(reply); }
};

// The X server keeps a bitmap of the keys that are down; which key codes
// carry the Up arrow depends on the keyboard map, so that is asked too.
bool x11UpArrowDown(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup || setup->max_keycode < setup->min_keycode)
        return false;
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;

    // Both requests are sent before either reply is awaited, so the two answers cost one round
    // trip rather than two.
    const xcb_get_keyboard_mapping_cookie_t mappingCookie = xcb_get_keyboard_mapping(connection, first, quint8(count));
    const xcb_query_keymap_cookie_t keymapCookie = xcb_query_keymap(connection);
    const FreeReply<xcb_get_keyboard_mapping_reply_t> mapping { xcb_get_keyboard_mapping_reply(
        connection, mappingCookie, nullptr) };
    const FreeReply<xcb_query_keymap_reply_t> keymap { xcb_query_keymap_reply(connection, keymapCookie, nullptr) };
    if (!mapping.reply || !keymap.reply)
        return false;

    const int perKeycode = mapping.reply->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
    const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(mapping.reply);
    for (int i = 0; i < count; ++i) {
        const int keycode = first + i;
        // The keymap reply is a bitmap indexed by key code: key code 111, for example, is bit 7 of
        // byte 13.
        if (!(keymap.reply->keys[keycode / 8] & (1 << (keycode % 8))))
            continue;
        // The mapping holds perKeycode keysyms for each key code from first on; any of a key's
        // levels carrying Up counts, and the length check keeps the index inside the reply.
        for (int j = 0; j < perKeycode && i * perKeycode + j < keysymCount; ++j) {
            if (keysyms[i * perKeycode + j] == kUpKeysym)
                return true;
        }
    }
    return false;
}
#endif

} // namespace

bool KeyState::upArrowDown() const
{
#ifdef TKW_HAVE_XCB
    // Under Wayland or offscreen there is no X11 native interface, so the code falls through to
    // false.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* connection = x11->connection())
            return x11UpArrowDown(connection);
    }
#endif
    return false;
}

KeyState& KeyState::instance()
{
    static KeyState real;
    // Checked at each call, so a test may swap the instance at any time; a reference taken earlier
    // still points at the object it was taken from.
    return g_override ? *g_override : real;
}

void KeyState::setInstance(KeyState* state)
{
    g_override = state;
}
