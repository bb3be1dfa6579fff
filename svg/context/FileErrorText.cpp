/*
 * Turns a failed file operation into a translated sentence. fromErrno() maps an error number
 * directly; the other two functions look at the file or folder as it is now and pass the matching
 * number to fromErrno(), so the wording stays in one place. When no check explains the failure,
 * the system's own text is shown.
 */
#include "svg/context/FileErrorText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation.
QString text(const char *source)
{
    return QCoreApplication::translate("FileErrorText", source);
}

} // namespace

QString FileErrorText::fromErrno(int error, const QString &systemText)
{
    switch (error) {
    case ENOENT: return text(QT_TRANSLATE_NOOP("FileErrorText", "The file or its folder does not exist."));
    case EACCES:
    case EPERM: return text(QT_TRANSLATE_NOOP("FileErrorText", "You have no permission for this file or its folder."));
    case EISDIR: return text(QT_TRANSLATE_NOOP("FileErrorText", "This is a folder, not a file."));
    case ENOSPC:
    case EDQUOT: return text(QT_TRANSLATE_NOOP("FileErrorText", "The disk is full."));
    case EFBIG: return text(QT_TRANSLATE_NOOP("FileErrorText", "The file is larger than the disk allows."));
    case EROFS: return text(QT_TRANSLATE_NOOP("FileErrorText", "The disk can only be read."));
    case EIO: return text(QT_TRANSLATE_NOOP("FileErrorText", "The disk could not be read or written (input/output error)."));
    default: break;
    }
    return text(QT_TRANSLATE_NOOP("FileErrorText", "System error: %1")).arg(systemText);
}

QString FileErrorText::openForReading(const QString &path, const QString &systemText)
{
    const QFileInfo file(path);
    // Existence comes first: a missing file is also unreadable and would otherwise be reported as
    // a permission problem.
    if (!file.exists())
        return fromErrno(ENOENT, systemText);
    if (file.isDir())
        return fromErrno(EISDIR, systemText);
    if (!file.isReadable())
        return fromErrno(EACCES, systemText);
    return text(QT_TRANSLATE_NOOP("FileErrorText", "System error: %1")).arg(systemText);
}

QString FileErrorText::createIn(const QString &path, const QString &systemText)
{
    // For "/a/b.svg" the folder checked is "/a".
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return fromErrno(ENOENT, systemText);
    if (!folder.isWritable())
        return fromErrno(EACCES, systemText);
    return text(QT_TRANSLATE_NOOP("FileErrorText", "System error: %1")).arg(systemText);
}
