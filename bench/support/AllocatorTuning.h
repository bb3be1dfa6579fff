#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Lets large buffers (files, jobs, written text) come from the heap and the
// memory of a freed document be reused instead of trimmed: fresh pages from
// the kernel cost more on virtual machines than the work itself. These are
// the limits glibc moves to by itself once a block of 32 MB has been freed;
// a benchmark fixes them from the start, as the program's start-up will.
// How the process's allocator behaves is the process's choice, never a
// library's.
inline void tuneAllocatorForLargeDocuments()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
