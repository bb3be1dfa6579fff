#include "NestingServerProcess.h"
#include "tests/servers/PeakMemory.h"
#include "tests/support/RawConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::string frame(const std::string &body)
{
    const auto n = uint32_t(body.size());
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + body;
}

const char kGreeting[] = "dravo nesting service";

} // namespace

// The time-out counts for each whole frame: bytes that trickle in do not restart it.
TEST(NestingBadClient, TricklingFrameIsCutAtTheTimeOut)
{
    QTemporaryDir dir;
    NestingServerProcess server(dir.path(), {QStringLiteral("--idle"), QStringLiteral("2")});
    ASSERT_TRUE(server.start());
    RawConnection slow(server.port());
    EXPECT_NE(slow.firstBytes(5000).find(kGreeting), std::string::npos);
    const std::string announced = frame(std::string(100, 'x'));
    bool cut = false;
    for (size_t sent = 0; sent < 30 && !cut; ++sent) {
        cut = !slow.send(announced.substr(sent, 1));
        slow.receive(500);
        cut = cut || slow.closedByPeer();
    }
    EXPECT_TRUE(cut);
}

// A version request on a fresh connection from the source; the time it took, or -1 without an answer.
double versionRequestSeconds(int port, const char *source)
{
    const auto start = std::chrono::steady_clock::now();
    RawConnection client(port, source);
    if (client.firstBytes(5000).find(kGreeting) == std::string::npos)
        return -1;
    client.send(frame("_ssn:///version?"));
    if (client.firstBytes(5000).size() < 4)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A thousand idle sockets spread over the loopback range (all one host) do
// not lock a working client out: the connection idle the longest makes room,
// and the host's share counts every loopback address.
TEST(NestingBadClient, IdleSocketsFromTheLoopbackRangeDoNotLockOutAClient)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &limit);
    QTemporaryDir dir;
    NestingServerProcess server(dir.path());
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 1000; ++i) {
        const std::string source = "127.0.0." + std::to_string(1 + i % 5);
        crowd.push_back(std::make_unique<RawConnection>(server.port(), source.c_str()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int open = 0;
    for (auto &connection : crowd) {
        connection->receive(1);
        open += connection->closedByPeer() ? 0 : 1;
    }
    // A quarter of the 64 connections for the whole range.
    EXPECT_LE(open, 16);
    for (const char *source : {"127.0.0.1", "127.0.0.9"}) {
        const double took = versionRequestSeconds(server.port(), source);
        EXPECT_GE(took, 0) << source;
        EXPECT_LT(took, 1.0) << source;
    }
}

// Unfinished frames of 60 MiB on 32 connections: the frame budget over all
// connections refuses those past it, the server's peak memory stays within
// two frames and 64 MiB, and a client is still answered.
TEST(NestingBadClient, UnfinishedLargeFramesShareOneBudget)
{
    QTemporaryDir dir;
    NestingServerProcess server(dir.path());
    ASSERT_TRUE(server.start());
    PeakMemory::reset(server.pid());
    const qint64 before = PeakMemory::resident(server.pid());
    const std::string start = frame(std::string(60 << 20, 'x')).substr(0, 4 + (8 << 20));
    std::vector<std::unique_ptr<RawConnection>> senders;
    for (int i = 0; i < 32; ++i) {
        const std::string source = "127.0.1." + std::to_string(1 + i);
        senders.push_back(std::make_unique<RawConnection>(server.port(), source.c_str()));
        senders.back()->firstBytes(2000);
        senders.back()->send(start);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const qint64 growth = PeakMemory::read(server.pid()) - before;
    EXPECT_LT(growth, (2 * 64 + 64) << 20) << growth / (1 << 20) << " MiB";
    const double took = versionRequestSeconds(server.port(), "127.0.0.1");
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 1.0);
}

// Each held piece counts with its bookkeeping: one-byte pieces cannot pile
// up far past the request limit.
TEST(NestingBadClient, TinyContinuationPiecesCountAgainstTheLimit)
{
    QTemporaryDir dir;
    NestingServerProcess server(dir.path(), {QStringLiteral("--max-frame"), QStringLiteral("1000")});
    ASSERT_TRUE(server.start());
    RawConnection client(server.port());
    client.firstBytes(5000);
    std::string answers;
    for (int i = 0; i < 300 && !client.closedByPeer(); ++i) {
        client.send(frame("_ssn:///xparam?x"));
        answers += client.firstBytes(5000);
    }
    EXPECT_NE(answers.find("the request exceeds the limit"), std::string::npos);
}
