#include "NestingServerProcess.h"
#include "tests/support/RawConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// Sixty-four sockets from one address leave room for another address.
TEST(NestingBadClient, OneAddressCannotTakeEveryConnection)
{
    QTemporaryDir dir;
    NestingServerProcess server(dir.path());
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawConnection>> crowd;
    int greeted = 0;
    for (int i = 0; i < 64; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.1"));
        greeted += crowd.back()->firstBytes(5000).find(kGreeting) != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(greeted, 0);
    EXPECT_LT(greeted, 64);
    RawConnection other(server.port(), "127.0.0.2");
    const std::string answer = other.firstBytes(5000);
    EXPECT_NE(answer.find(kGreeting), std::string::npos) << answer;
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
