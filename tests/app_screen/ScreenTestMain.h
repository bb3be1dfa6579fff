#pragma once

#include "tests/support/VirtualScreen.h"

// The virtual X server the test program runs on; null when none could be
// started (Xvfb missing), and the cases skip.
VirtualScreen *testScreen();
