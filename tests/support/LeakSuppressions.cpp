// Allocations that Qt and the libraries under it keep for the life of the
// process; LeakSanitizer reads this when the tests are built with sanitizers.
// One entry a line, each with the reason it is not a leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return
        // Font database, platform integration and style caches live until exit.
        "leak:libQt5Gui\n"
        // Type registry, thread data and the event dispatcher of the main thread.
        "leak:libQt5Core\n"
        // The style and widget class caches made on first use.
        "leak:libQt5Widgets\n"
        // The offscreen platform plugin's screen and backing stores.
        "leak:libqoffscreen\n"
        // Fontconfig's configuration and font caches.
        "leak:libfontconfig\n"
        // GLib's type system and main context (Qt's event dispatcher).
        "leak:libglib\n"
        // libdbus's buffers of the session bus connection Qt opens on an X
        // display and never closes.
        "leak:libdbus-1\n"
        // Qt Quick's scene graph render loop and its shared texture atlas,
        // released only when the last window of the process is gone.
        "leak:libQt5Quick\n"
        // The QML type registry and its compilation unit caches.
        "leak:libQt5Qml\n";
}

// AddressSanitizer reports that are not faults of ours.
extern "C" const char *__asan_default_suppressions()
{
    return
        // xkbcommon copies X atom names with strndup and a length; the names
        // are not NUL-terminated, which only the strict string check minds.
        "interceptor_via_lib:libxkbcommon-x11\n";
}
