#pragma once
#include <cstddef>

// Blocks of hundreds of megabytes (the plot text, the drawing's objects, the
// FLAT buffer) cost more to fault in page by page than to fill. These ask for
// huge pages where the system has them; the memory stays ordinary malloc
// memory.
void PreferHugePages(void* block, size_t size);

// The heap of the calling thread's malloc arena, which glibc reserves as an
// aligned 64 MB block. Only for threads that are not the process's first,
// whose arena is the program's own data segment.
void PreferHugePagesForThreadHeap();
