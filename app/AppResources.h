#pragma once

// Registers the pictures compiled into this static library; a static library's
// resources are otherwise dropped by the linker. Safe to call many times.
void ensureAppResources();
