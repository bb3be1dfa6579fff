#include "ProjectTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "filter/core/FlatHeader.h"
#include "filter/core/GraphType.h"

namespace projecttest {

Bytes ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(DRAVO_SOURCE_DIR) + "/tests/filter_project/fixtures/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProjectLoadStatus Load(GDomain& d, const Bytes& file)
{
    Bytes copy(file);
    return d.LoadProject(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()));
}

ProjectLoadStatus Load(GDomain& d, const std::string& text) { return Load(d, Bytes(text.begin(), text.end())); }

Bytes Save(GDomain& d)
{
    const uint32_t size = d.SaveProject();
    if (size == 0)
        return {};
    Bytes out(size, 0xCC);
    if (d.FillProjectBuffer(out.data(), size) != size)
        return {};
    return out;
}

std::string Body(const Bytes& file)
{
    if (file.size() < 20)
        return std::string();
    const uint8_t key = file.size() > 20 ? file[20] ^ 0xEF : 0;
    std::string body;
    for (size_t i = 20; i < file.size(); ++i)
        body.push_back(char(file[i] ^ key));
    return body;
}

Bytes Flat(GDomain& d)
{
    uint8_t* buf = nullptr;
    if (d.WriteFlat(&buf) != FLAT_OK || !buf)
        return {};
    FlatHeader h;
    std::memcpy(&h, buf, sizeof h);
    Bytes out(buf, buf + h.totalSize);
    std::free(buf);
    return out;
}

bool WriteFileReplacing(const std::string& path, const Bytes& bytes)
{
    const std::string temp = path + ".saving";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/dravo_project_" + std::to_string(::getpid()) + "_" + name;
}

} // namespace projecttest
