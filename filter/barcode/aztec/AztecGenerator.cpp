/*
 * Loads the Aztec generator library at run time and passes its matrices on without copying them.
 * Load has to succeed before Generate can deliver anything, and a delivered matrix goes back
 * through Release while the generator object still exists, because the release function lives in
 * the loaded library. The library path and the message sink are shared by the whole process.
 */
#include "AztecGenerator.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {
std::mutex g_pathLock;
std::string g_path;
std::atomic<BarcodeMessageSink> g_sink{nullptr};
// Matrices larger than this are not symbols of the generator (151 x 151 at most).
constexpr uint64_t kMaxSide = 1024;

// Asks the dynamic loader which file holds this very function and swaps the file name:
// /opt/app/filter.so leads to /opt/app/aztecgen.so. An unknown or relative location gives an empty
// path, which Load refuses.
std::string DefaultPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DefaultPath), &info) || !info.dli_fname) return std::string();
    std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos || self[0] != '/') return std::string();
    return self.substr(0, slash + 1) + "aztecgen.so";
}
}  // namespace

void SetBarcodeMessageSink(BarcodeMessageSink sink) { g_sink = sink; }

void ShowBarcodeMessage(const std::u16string& text, const std::u16string& caption)
{
    // The sink is read once, so a change by another thread cannot slip in between the test and the
    // call.
    if (BarcodeMessageSink sink = g_sink.load()) sink(text, caption);
}

void AztecGenerator::SetLibraryPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_pathLock);
    g_path = path;
}

std::string AztecGenerator::LibraryPath()
{
    std::lock_guard<std::mutex> guard(g_pathLock);
    return g_path.empty() ? DefaultPath() : g_path;
}

AztecGenerator::~AztecGenerator()
{
    if (m_lib) dlclose(m_lib);
}

bool AztecGenerator::Load()
{
    const std::string path = LibraryPath();
    // Only an absolute path: never the library search order.
    if (path.empty() || path[0] != '/') return false;
    m_lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_lib) return false;
    m_generate = reinterpret_cast<ag_generate_fn>(dlsym(m_lib, "ag_generate"));
    m_release = reinterpret_cast<ag_release_matrix_fn>(dlsym(m_lib, "ag_release_matrix"));
    // Both calls are required, since a matrix that could be made but not released would leak.
    if (!m_generate || !m_release) {
        dlclose(m_lib);
        m_lib = nullptr;
        return false;
    }
    return true;
}

bool AztecGenerator::Generate(const std::string& bytes, uint8_t level, uint8_t size, AztecMatrix& out)
{
    if (!m_generate) return false;
    ag_options options{};
    options.kind = 6;
    options.reserved = 0;
    options.size = size;
    options.level = level;
    ag_matrix* m = nullptr;
    const int32_t status = m_generate(&m, bytes.c_str(), bytes.size(), &options);
    if (status != 0 || !m) return false;
    if (!m->modules || m->width == 0 || m->height == 0 || m->width > kMaxSide || m->height > kMaxSide) {
        m_release(m);
        return false;
    }
    // The data stays in the generator's memory, so out.data is valid until Release.
    out.data = m->modules;
    out.width = m->width;
    out.height = m->height;
    out.handle = m;
    return true;
}

// Resetting the record makes a second Release of it harmless.
void AztecGenerator::Release(AztecMatrix& m)
{
    if (m.handle && m_release) m_release(m.handle);
    m = AztecMatrix();
}
