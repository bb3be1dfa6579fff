#pragma once

#include <QString>

// Why a file could not be read or written, in the user's language: the
// common system errors get a translated sentence; any other keeps the
// system's own text.
class FileErrorText
{
public:
    // From an errno value, with the system's text for the rare ones.
    static QString fromErrno(int error, const QString &systemText);
    // A file that could not be opened for reading: told by what the file is.
    static QString openForReading(const QString &path, const QString &systemText);
    // A new file that could not be made in the target's folder.
    static QString createIn(const QString &path, const QString &systemText);
};
