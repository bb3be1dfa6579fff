// Allocations that Qt and the libraries under it keep for the life of the
// process; LeakSanitizer reads this when the tests are built with sanitizers.
// LeakSanitizer drops a report when any frame of its stack matches an entry, so
// each entry names the function inside Qt (or the library) that makes the
// allocation, never a whole library that our own code is called from: a leak of
// ours reached through a Qt timer, slot or event keeps its report
// (tests/leaks checks that). Stacks of allocations are taken by frame pointers,
// which Debian's Qt does not keep, so the frame after the allocator is as a rule
// the allocating function itself; the programs that run Qt Quick take whole stacks
// (FullAllocationStacks.cpp), and their entries name the Qt functions above.
// One entry a line, each with the reason it is not a leak of ours.
// Set by FullAllocationStacks.cpp in the programs that take whole allocation stacks.
extern "C" {
__attribute__((weak)) extern const bool dravo_full_allocation_stacks;
}

// The first entry is for programs whose stacks are taken by frame pointers only.
constexpr char kDravoOffscreenPluginEntry[] =
    // With stacks taken by frame pointers, the offscreen plugin's own objects for the
    // screen end in the plugin, which is stripped of names: only the library matches
    // them. With whole stacks the entries below name Qt's callers of the plugin, and the
    // library is left out: the plugin delivers the window system's events, so it would
    // stand beneath code of ours too.
    "leak:libqoffscreen.so\n";
constexpr char kDravoLeakSuppressions[] =
    "leak:libqoffscreen.so\n"
    // The offscreen platform's screen, added at start and never removed: the
    // screen, its private part, its platform screen and the weak pointer to it.
    "leak:QScreen::QScreen\n"
    "leak:QPlatformScreen::QPlatformScreen\n"
    "leak:QWindowSystemInterface::handleScreenAdded\n"
    "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
    // The private part of that screen's QObject; a QObject of ours that leaks is
    // reported itself, from our own frames.
    "leak:QObject::QObject\n"
    // Textures Qt Quick's scene graph makes for images and keeps in its render
    // context until the last window is gone (the programs that run Qt Quick take
    // whole allocation stacks, see FullAllocationStacks.cpp). The factories are Qt's
    // own: no code of ours runs beneath this function.
    "leak:QSGRenderContext::textureForFactory\n"
    // What Qt's parts hold, made by Qt's own value types; a leaked object of ours
    // that holds such values is reported itself, from our own frames.
    "leak:QImageData::create\n"
    "leak:QPlatformIntegration::createPlatformPixmap\n"
    "leak:QColorSpace::QColorSpace\n"
    "leak:QMapDataBase::createData\n"
    "leak:QMapDataBase::createNode\n"
    "leak:QArrayData::allocate\n"
    // Fontconfig's configuration and font caches, made on the first font look-up;
    // its internals carry no names, and it calls no code of ours.
    "leak:libfontconfig.so\n"
    // libdbus's buffers of the session bus connection Qt opens on an X display and
    // never closes; the library's internals carry no names, and it calls no code of ours.
    "leak:libdbus-1.so\n";

extern "C" const char *__lsan_default_suppressions()
{
    if (&dravo_full_allocation_stacks == nullptr)
        return kDravoLeakSuppressions;
    return kDravoLeakSuppressions + sizeof kDravoOffscreenPluginEntry - 1;
}

// AddressSanitizer reports that are not faults of ours.
extern "C" const char *__asan_default_suppressions()
{
    return
        // xkbcommon copies X atom names with strndup and a length; the names
        // are not NUL-terminated, which only the strict string check minds.
        "interceptor_via_lib:libxkbcommon-x11\n";
}
