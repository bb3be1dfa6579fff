#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes: written to a private temporary file in
// the same folder, flushed to disk, then renamed over the target. On any
// failure the target is untouched, the temporary file removed and error says why.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error = nullptr);
