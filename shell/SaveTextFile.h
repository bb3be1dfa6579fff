#pragma once

#include <QString>

// Writes UTF-8 text through the sibling file path + "temp", which then
// replaces the target in one rename. False, with the target untouched, when
// the temporary file cannot be opened or fully written.
bool saveTextFile(const QString &path, const QString &text);
