#include "shell/SaveTextFile.h"

#include <QFile>

#include <cstdio>

bool saveTextFile(const QString &path, const QString &text)
{
    const QString temporary = path + QStringLiteral("temp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // A full disk must not cost the drawing that is already there.
        QFile::remove(temporary);
        return false;
    }
    // One rename replaces the target, read-only or not, without a moment in
    // which neither the old nor the new text exists.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
