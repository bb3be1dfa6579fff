#pragma once

// Registers the dialogs' pictures compiled into this static library. Safe to call many times.
void ensureDialogResources();
