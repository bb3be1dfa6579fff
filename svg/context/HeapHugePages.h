#pragma once

// Every string and Qt object of a large drawing comes from the C library's
// heap, which faults its memory in 4 KiB at a time unless the library is told
// at process start to ask for huge pages (the "glibc.malloc.hugetlb" tunable).
namespace HeapHugePages {

// Runs the program anew, with the same process id and arguments, with the C
// library's heap on huge pages, where the system gives them on request and the
// tunable is not set yet. Returns where nothing is to be done or the program
// cannot be run anew; call it first in main, before any thread starts.
void restartWithHugePageHeap(char **argv);

// Whether the system gives huge pages to memory that asks for them.
bool systemGivesThemOnRequest();

} // namespace HeapHugePages
