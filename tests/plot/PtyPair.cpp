/*
 * Joins two pseudo-terminals through socat, opens the far one and gathers what arrives there on a
 * reader thread. The thread and the callers share m_data under m_lock. m_ready is set last, so a
 * constructor that returns early leaves ready() false.
 */
#include "PtyPair.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        return;
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + near(), QStringLiteral("pty,raw,echo=0,link=") + far()});
    // socat makes the two links some time after it starts.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && !(QFileInfo::exists(near()) && QFileInfo::exists(far())))
        QThread::msleep(10);
    if (!QFileInfo::exists(far()))
        return;
    m_fd = ::open(far().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (m_fd < 0)
        return;
    // Raw mode keeps the terminal layer from echoing, translating or acting on job bytes.
    termios raw{};
    if (tcgetattr(m_fd, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(m_fd, TCSANOW, &raw);
    }
    m_reader = std::thread([this] {
        char buffer[4096];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 20 ms limit lets the loop notice m_stop on a silent line.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (!(p.revents & POLLIN)) {
                ::usleep(10000); // a dead line hangs up at once
                continue;
            }
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_data.append(buffer, int(n));
            }
        }
    });
    m_ready = true;
}

PtyPair::~PtyPair()
{
    // The thread must end before the descriptor it polls is closed.
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        ::close(m_fd);
    cut();
}

QByteArray PtyPair::received()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_data;
}

bool PtyPair::waitFor(int n, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (received().size() >= n)
            return true;
        QThread::msleep(10);
    }
    // Catches bytes that came during the last sleep.
    return received().size() >= n;
}

void PtyPair::cut()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000)) {
            m_socat.kill();
            m_socat.waitForFinished(3000);
        }
    }
}
