// Allocations that Qt's platform plugins and fontconfig keep for the life of the
// process; LeakSanitizer reads this when the tests are built with sanitizers.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt5Gui\n"
           "leak:libQt5Core\n"
           "leak:libQt5Widgets\n"
           "leak:libqoffscreen\n"
           "leak:libfontconfig\n"
           "leak:libglib\n";
}
