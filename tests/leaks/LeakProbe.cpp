// Leaks 64 bytes of its own on purpose, called directly or from inside Qt's event
// handling (a timer, a queued call, a signal), beside a shown window that makes Qt
// keep its fonts, style and platform objects for the life of the process. With the
// suppressions every test program carries, only the 64 bytes may be reported.
//   leak_probe none|direct|timer|queued|signal
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace {
void *volatile g_last = nullptr;

__attribute__((noinline)) void leakSixtyFourBytes()
{
    char *block = static_cast<char *>(std::malloc(64));
    std::memset(block, 0x5a, 64);
    g_last = block;
    g_last = nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(120, 80);
    window.show();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QTimer source;
    if (mode == "direct") {
        leakSixtyFourBytes();
    } else if (mode == "timer") {
        QTimer::singleShot(0, &leakSixtyFourBytes);
    } else if (mode == "queued") {
        QMetaObject::invokeMethod(&app, &leakSixtyFourBytes, Qt::QueuedConnection);
    } else if (mode == "signal") {
        source.setSingleShot(true);
        QObject::connect(&source, &QTimer::timeout, &app, &leakSixtyFourBytes);
        source.start(0);
    } else if (mode != "none") {
        return 2;
    }
    // Long enough for the window to be painted once.
    QTimer::singleShot(100, &app, &QCoreApplication::quit);
    return app.exec();
}
