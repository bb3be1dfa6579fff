#pragma once

#include <QString>

#include <csignal>
#include <cstdio>
#include <functional>

// The common end of a stand-in's main(): the request log, then serving on
// 127.0.0.1 until SIGINT or SIGTERM.
namespace LoopbackServe {

inline std::function<void()> &stopper()
{
    static std::function<void()> stop;
    return stop;
}

inline void stopOnSignal(int)
{
    if (stopper())
        stopper()();
}

// The file of the option (appended to), else standard error; null when it cannot be opened.
inline std::FILE *openRequestLog(const QString &path)
{
    if (path.isEmpty())
        return stderr;
    std::FILE *log = std::fopen(path.toLocal8Bit().constData(), "a");
    if (!log)
        std::fprintf(stderr, "cannot open the request log %s\n", qPrintable(path));
    return log;
}

// Binds the port (0: any free one), prints "listening on http://127.0.0.1:<port><path>"
// and serves until stopped; the exit code of main().
template <class Server>
int serve(Server &server, int port, const char *path, std::FILE *log)
{
    const int bound = server.bind(port);
    if (bound < 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    stopper() = [&server] { server.stop(); };
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    std::printf("listening on http://127.0.0.1:%d%s\n", bound, path);
    std::fflush(stdout);
    const bool ok = server.listen();
    stopper() = nullptr;
    if (log && log != stderr)
        std::fclose(log);
    return ok ? 0 : 1;
}

} // namespace LoopbackServe
