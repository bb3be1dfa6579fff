#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Replaces the file at path with bytes: written to a private temporary file in
// the same folder, flushed to disk, then renamed over the target. On any
// failure the target is untouched, the temporary file removed and error says why.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The same with the content written by write, piece by piece, into the temporary
// file; write returns false when the file refused a write.
bool writeFileSafely(const QString &path, const std::function<bool(QIODevice &file)> &write,
                     QString *error = nullptr);
