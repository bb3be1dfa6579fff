#pragma once

// The real program's window on a virtual X server, used through X input as a
// user would: the log-in form, the rectangle tool and the window's close button.
#include "tests/support/VirtualScreen.h"

#include <xcb/xcb.h>

#include <cstring>

// The log-in form and the editor's controls on the 1600 x 900 screen.
inline void logIn(const VirtualScreen &screen, const QString &password)
{
    // The account field keeps the last account: its text is replaced.
    screen.input({"mousemove", "1000", "230", "click", "1"});
    screen.input({"key", "ctrl+a"});
    screen.input({"type", "--delay", "30", "demo"});
    screen.input({"mousemove", "1000", "290", "click", "1"});
    screen.input({"key", "ctrl+a"});
    screen.input({"type", "--delay", "30", password});
    screen.input({"mousemove", "1000", "350", "click", "1"});
}

inline void drawRectangle(const VirtualScreen &screen, int x, int y)
{
    screen.input({"mousemove", "991", "170", "click", "1"});
    screen.input({"mousemove", QString::number(x), QString::number(y), "mousedown", "1"});
    screen.input({"mousemove", QString::number(x + 60), QString::number(y + 40)});
    screen.input({"mousemove", QString::number(x + 120), QString::number(y + 80), "mouseup", "1"});
}

// What a window manager sends for the window's close button: WM_DELETE_WINDOW to
// the visible top-level window of that title (a window of the same title
// embedded in it is left alone). False when there is none.
inline bool pressCloseButton(const VirtualScreen &screen, const QString &title)
{
    const QString found = screen.query({"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')});
    xcb_connection_t *connection = xcb_connect(screen.display().toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_window_t window = XCB_WINDOW_NONE;
    for (const QString &id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const xcb_window_t candidate = id.toUInt();
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, candidate), nullptr);
        const bool topLevel = tree && tree->parent == root;
        free(tree);
        if (topLevel) {
            window = candidate;
            break;
        }
    }
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    if (window != XCB_WINDOW_NONE) {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    return window != XCB_WINDOW_NONE;
}
