/*
 * Reads a regular file whole into a new buffer and ends it with a semicolon that the reported size
 * leaves out.
 */
#include "PltFile.h"

#include "filter/core/HugePages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

PltFile::Result PltFile::Load(const std::string& path, std::unique_ptr<char[]>* text, size_t* size)
{
    // Not blocking on a pipe that nobody writes to.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return CannotOpen;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return CannotOpen;
    }
    Result result = NoMemory;
    // Keeps length + 1 from wrapping to zero.
    if (st.st_size >= 0 && static_cast<unsigned long long>(st.st_size) < SIZE_MAX) {
        const size_t length = static_cast<size_t>(st.st_size);
        text->reset(new (std::nothrow) char[length + 1]);
        if (*text) {
            result = CannotRead;
            PreferHugePages(text->get(), length + 1);
            size_t got = 0;
            while (got < length) {
                ssize_t n = ::read(fd, text->get() + got, length - got);
                // A signal interrupted the read before any byte came, so it is tried again; a
                // return of 0 means the file ended early and gives CannotRead.
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            if (got == length) {
                (*text)[length] = ';';
                *size = length;
                result = Loaded;
            }
        }
    }
    ::close(fd);
    // On failure the caller gets no partial text, and size keeps its former value.
    if (result != Loaded) text->reset();
    return result;
}

