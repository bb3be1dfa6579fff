// Runs a fuzz target's entry point over each file of the folders and files given, as
// libFuzzer would replay a corpus, each input in a process of its own under the limits
// scripts/fuzz.sh sets (10 s and 2 GB by default; DRAVO_REPLAY_SECONDS and
// DRAVO_REPLAY_MB change them): an input that runs longer or takes more memory fails the
// run as a crash does. In the sanitizer build any report ends the run with a failure,
// and CTest names the input that did it.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// A target may prepare the process once, as libFuzzer lets it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

long limitFromEnvironment(const char *name, long fallback)
{
    const char *value = std::getenv(name);
    const long parsed = value ? std::strtol(value, nullptr, 10) : 0;
    return parsed > 0 ? parsed : fallback;
}

void runInput(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An exact-size copy, so a read past the end is caught.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    static uint8_t none = 0;
    LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
}

// False when the input crashed, ran beyond the time or took more than the memory.
bool replay(const std::filesystem::path &file, long seconds, long megabytes)
{
    std::printf("%s (%ju bytes)\n", file.c_str(), static_cast<uintmax_t>(std::filesystem::file_size(file)));
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child == 0) {
        if (LLVMFuzzerInitialize) {
            static char name[] = "replay";
            static char *args[] = {name, nullptr};
            int count = 1;
            char **vector = args;
            LLVMFuzzerInitialize(&count, &vector);
        }
        runInput(file);
        std::exit(0); // the sanitizers' exit checks run in the child
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            std::printf("  FAILED: still running after %ld s\n", seconds);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakMb = usage.ru_maxrss / 1024;
    std::printf("  %.2f s, peak %ld MB\n", elapsed, peakMb);
    if (WIFSIGNALED(status)) {
        std::printf("  FAILED: ended by signal %d\n", WTERMSIG(status));
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("  FAILED: exit code %d\n", WEXITSTATUS(status));
        return false;
    }
    if (peakMb > megabytes) {
        std::printf("  FAILED: peak memory %ld MB beyond %ld MB\n", peakMb, megabytes);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const long seconds = limitFromEnvironment("DRAVO_REPLAY_SECONDS", 10);
    const long megabytes = limitFromEnvironment("DRAVO_REPLAY_MB", 2048);
    int count = 0;
    int failed = 0;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> inFolder;
            for (const auto &entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    inFolder.push_back(entry.path());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (std::filesystem::is_regular_file(path)) {
            files.push_back(path);
        }
    }
    for (const auto &file : files) {
        ++count;
        failed += replay(file, seconds, megabytes) ? 0 : 1;
    }
    std::printf("%d inputs replayed, %d failed (limits %ld s, %ld MB each)\n", count, failed, seconds, megabytes);
    // An empty corpus is a mistake in the test's set-up.
    return count > 0 && failed == 0 ? 0 : 1;
}
