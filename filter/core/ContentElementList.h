#pragma once
#include <cstdlib>

#include "SOwnedList.h"

struct ContentElement;   // a variable-data record of a barcode, a plain heap block

// Content elements are zeroed blocks from calloc, so free gives them back.
struct ContentElementFree {
    void operator()(ContentElement* e) const { std::free(e); }
};

// The elements of a barcode or of its parameter record, owned by the list.
using ContentElementList = SOwnedList<ContentElement, ContentElementFree>;
