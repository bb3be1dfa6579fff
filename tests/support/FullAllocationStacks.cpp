// Programs that run Qt Quick take each allocation's stack by the unwind tables, not by
// frame pointers: Debian's Qt keeps no frame pointers, so an allocation made inside Qt
// Quick's scene graph was recorded with the allocator and one unnamed frame, which no
// suppression but the whole library could match. With the whole stack the leak
// suppressions name the Qt function that made it. Read by AddressSanitizer in
// sanitizer builds; options given in ASAN_OPTIONS still hold.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

// Tells the leak suppressions that this program's stacks are whole.
extern "C" const bool dravo_full_allocation_stacks = true;
