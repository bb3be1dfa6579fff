#pragma once

#include "svg/HighlightNode.h"

// One edit handle or node under a point: position, colour, handle index,
// secondary index and element, as the highlight list keeps it.
using ElementMark = HighlightNode;
