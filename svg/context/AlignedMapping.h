#pragma once

#include <cstddef>

// Fresh anonymous memory of size bytes (a multiple of the small page) starting on
// a multiple of alignment (a power of two): only an aligned range can be backed by
// huge pages. Null when the system gives none; given back with munmap(size).
void *mapAligned(std::size_t size, std::size_t alignment);
