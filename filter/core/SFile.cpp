/*
 * Keeps one POSIX descriptor, with -1 for no open file. Open() drops the file held so far, turns
 * the mode letter into open flags, converts the path to UTF-8 and stores the descriptor only once
 * it holds the lock. The other calls test the descriptor first and give 0 without one, so 0 from
 * Read() can mean the end, an error or no file.
 */
#include "SFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FilterText.h"
#include "SWString.h"

SFile::SFile() : m_fd(-1) {}
SFile::~SFile() { Close(); }

int SFile::Open(const char16_t* path, const char16_t* mode)
{
    Close();
    if (!path || !mode) return 0;
    int flags;
    bool append = false;
    switch (mode[0]) {
    case u'r': flags = mode[1] == u'+' ? O_RDWR : O_RDONLY; break;
    case u'w': flags = (mode[1] == u'+' ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    // No O_APPEND here: the position is put at the end once, and a later Seek() can send writes
    // elsewhere.
    case u'a': flags = O_RDWR | O_CREAT; append = true; break;
    default: return 0;
    }
    SWString wide(path);
    uint32_t need = Utf16ToUtf8(wide, nullptr, 0);
    char* utf8 = new char[need + 1];
    Utf16ToUtf8(wide, utf8, need);
    int fd = ::open(utf8, flags | O_CLOEXEC, 0644);
    delete[] utf8;
    if (fd < 0) return 0;
    // LOCK_NB makes a file locked elsewhere fail at once instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) { ::close(fd); return 0; }
    if (append) ::lseek(fd, 0, SEEK_END);
    m_fd = fd;
    return 1;
}

void SFile::Close()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

uint32_t SFile::Read(void* buffer, uint32_t count)
{
    if (m_fd < 0 || !buffer) return 0;
    ssize_t n = ::read(m_fd, buffer, count);
    return n > 0 ? uint32_t(n) : 0;
}

uint32_t SFile::Write(const void* buffer, uint32_t count)
{
    if (m_fd < 0 || !buffer) return 0;
    ssize_t n = ::write(m_fd, buffer, count);
    return n > 0 ? uint32_t(n) : 0;
}

uint32_t SFile::Size() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return uint32_t(st.st_size);
}

uint32_t SFile::Tell() const
{
    if (m_fd < 0) return 0;
    off_t p = ::lseek(m_fd, 0, SEEK_CUR);
    return p < 0 ? 0 : uint32_t(p);
}

int SFile::Seek(int32_t offset, int origin)
{
    if (m_fd < 0) return 0;
    int whence = origin == 1 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
    off_t p = ::lseek(m_fd, offset, whence);
    return p > 0 ? 1 : 0;
}
