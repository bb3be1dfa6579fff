#include "app/SafeFileWrite.h"

#include "svg/context/FileErrorText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileSafely(path, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); }, error);
}

bool writeFileSafely(const QString &path, const std::function<bool(QIODevice &file)> &write, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    if (target.isDir())
        return fail(FileErrorText::fromErrno(EISDIR, QString()));
    // A private file beside the target, so that the rename stays on one file system.
    QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        return fail(FileErrorText::createIn(path, temporary.errorString()));
    // Every byte must reach the file: a short write (full disk, size limit) is a failure.
    errno = 0;
    const bool written = write(temporary) && temporary.flush();
    if (!written || temporary.error() != QFileDevice::NoError) {
        // A short write leaves the system's reason in errno (a full disk, a size limit).
        const int reason = errno;
        if (temporary.error() != QFileDevice::NoError || reason != 0)
            return fail(FileErrorText::fromErrno(reason, temporary.errorString()));
        return fail(QCoreApplication::translate("SafeFileWrite", "The file could not be written whole."));
    }
    const int fd = temporary.handle();
    // The new file gets the old one's permissions, else the usual ones for new files.
    struct stat old;
    if (::stat(QFile::encodeName(path).constData(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    if (::fsync(fd) != 0)
        return fail(FileErrorText::fromErrno(errno, QString::fromLocal8Bit(std::strerror(errno))));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(FileErrorText::fromErrno(errno, QString::fromLocal8Bit(std::strerror(errno))));
    temporary.setAutoRemove(false);
    return true;
}
