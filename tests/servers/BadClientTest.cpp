#include "tests/support/RawConnection.h"
#include "PeakMemory.h"
#include "StorageProcess.h"
#include "servers/common/SignedAddress.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class BadClientTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (std::string(GetParam()) == "backend") {
            m_backend = std::make_unique<BackendProcess>(m_dir.path());
            ASSERT_TRUE(m_backend->start());
            m_port = m_backend->port();
            m_postPath = "/api/user/getTimeStamp";
            m_good = "POST /api/user/getTimeStamp HTTP/1.1\r\nContent-Length: 0\r\n";
            m_pid = m_backend->pid();
        } else {
            m_storage = std::make_unique<StorageProcess>(m_dir.path());
            ASSERT_TRUE(m_storage->start());
            m_port = m_storage->url().section(QLatin1Char(':'), -1).toInt();
            m_postPath = "/drawings";
            // A listing read through an address signed with the storage's key pair.
            PostPolicy::Credentials credentials;
            ASSERT_TRUE(PostPolicy::load(m_storage->credentialsPath(), &credentials));
            m_good = "GET /drawings?"
                     + SignedAddress::query(credentials, QStringLiteral("GET"), QStringLiteral("drawings"), QString(),
                                            QDateTime::currentSecsSinceEpoch() + 3600)
                           .toStdString()
                     + " HTTP/1.1\r\n";
            m_pid = m_storage->pid();
        }
    }

    // The status line of a small request on a fresh connection; empty when none comes.
    std::string goodRequestStatus()
    {
        RawConnection connection(m_port);
        connection.send(m_good + "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
        return statusLine(connection.receive(15000));
    }

    static std::string statusLine(const std::string &answer) { return answer.substr(0, answer.find("\r\n")); }

    std::string headersFor(const std::string &extra) const
    {
        return "POST " + m_postPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
    }

    QTemporaryDir m_dir;
    std::unique_ptr<BackendProcess> m_backend;
    std::unique_ptr<StorageProcess> m_storage;
    int m_port = 0;
    qint64 m_pid = 0;
    std::string m_postPath;
    std::string m_good;
};

std::string gzipOfZeros(size_t size)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::vector<unsigned char> zeros(1 << 20, 0);
    std::string out;
    unsigned char buffer[1 << 16];
    for (size_t fed = 0; fed <= size; fed += zeros.size()) {
        const bool last = fed + zeros.size() > size;
        stream.next_in = const_cast<unsigned char *>(zeros.data());
        stream.avail_in = last ? uInt(size - fed) : uInt(zeros.size());
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<char *>(buffer), sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// More clients than the library's default worker count send their headers
// one byte a second: the others are still served, and each slow client is
// cut once its request overruns the deadline.
TEST_P(BadClientTest, TricklingClientsNeitherBlockOthersNorStayForEver)
{
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_port));
        ASSERT_TRUE(slow.back()->send("POST " + m_postPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    }
    std::vector<bool> cut(slow.size(), false);
    std::thread trickle([&] {
        for (int second = 0; second < 60; ++second) {
            size_t open = 0;
            for (size_t i = 0; i < slow.size(); ++i) {
                if (cut[i])
                    continue;
                slow[i]->receive(0);
                cut[i] = slow[i]->closedByPeer() || !slow[i]->send("a");
                open += cut[i] ? 0 : 1;
            }
            if (open == 0)
                return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string status = goodRequestStatus();
    trickle.join();
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
    for (size_t i = 0; i < cut.size(); ++i)
        EXPECT_TRUE(cut[i]) << "slow client " << i << " still open";
    EXPECT_EQ(goodRequestStatus(), "HTTP/1.1 200 OK");
}

// A body larger than any legal one is refused from its announced length,
// before a byte of it is read; one that arrives compressed is refused too,
// since it could unpack to any size.
TEST_P(BadClientTest, OversizedAndCompressedBodiesAreRefusedUnread)
{
    {
        RawConnection connection(m_port);
        connection.send(headersFor("Content-Type: application/octet-stream\r\nContent-Length: 536870912\r\n"));
        EXPECT_EQ(statusLine(connection.receive(10000)), "HTTP/1.1 413 Payload Too Large");
    }
    {
        const std::string bomb = gzipOfZeros(size_t(256) << 20);
        RawConnection connection(m_port);
        connection.send(headersFor("Content-Type: application/x-www-form-urlencoded\r\nContent-Encoding: gzip\r\n"
                                   "Content-Length: " + std::to_string(bomb.size()) + "\r\n"));
        connection.send(bomb);
        EXPECT_EQ(statusLine(connection.receive(10000)), "HTTP/1.1 415 Unsupported Media Type");
    }
    EXPECT_EQ(goodRequestStatus(), "HTTP/1.1 200 OK");
}

const qint64 kMiB = 1 << 20;
// The largest legal body of both servers, and what any attack may add to the peak.
const qint64 kLargestBody = 64 * kMiB + 64 * 1024;
#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the server's peak also holds the sanitizer's shadow
// and its quarantine of freed blocks; the bound itself is held in the plain
// build and by the load script.
const qint64 kAllowedGrowth = 2 * (2 * kLargestBody + 64 * kMiB);
#else
const qint64 kAllowedGrowth = 2 * kLargestBody + 64 * kMiB;
#endif

// Sends the head, then the filler again and again until the server stops
// taking it, up to the byte cap or 5 s; the bytes it took.
qint64 sendUntilRefused(RawConnection &connection, const std::string &head, const std::string &filler, qint64 cap)
{
    qint64 sent = 0;
    if (!connection.send(head))
        return 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sent < cap && std::chrono::steady_clock::now() < until) {
        if (!connection.send(filler))
            break;
        sent += qint64(filler.size());
    }
    return sent;
}

// A server reads no more than a legal request holds: a refused body, a
// request line or header that never ends and a chunked body that never ends
// are cut (the connection closed) long before the 400 MiB the client has,
// and the server's peak memory stays within two legal bodies and 64 MiB.
TEST_P(BadClientTest, EndlessRequestsAreCutAndHoldNoMemory)
{
    const std::string mebibyte(size_t(kMiB), 'z');
    std::string chunk = "100000\r\n" + mebibyte + "\r\n";
    const struct
    {
        const char *name;
        std::string head;
        const std::string &filler;
        qint64 readAtMost;
    } cases[] = {
        {"refused body", headersFor("Content-Length: 536870912\r\n"), mebibyte, 8 * kMiB},
        {"endless request line", "GET /", mebibyte, 8 * kMiB},
        {"endless header", "GET / HTTP/1.1\r\nX-Long: ", mebibyte, 8 * kMiB},
        {"endless chunked body", headersFor("Transfer-Encoding: chunked\r\n"), chunk, 80 * kMiB},
    };
    for (const auto &attack : cases) {
        PeakMemory::reset(m_pid);
        const qint64 before = PeakMemory::resident(m_pid);
        RawConnection connection(m_port);
        const qint64 sent = sendUntilRefused(connection, attack.head, attack.filler, 400 * kMiB);
        const qint64 growth = PeakMemory::read(m_pid) - before;
        EXPECT_LT(sent, attack.readAtMost) << attack.name;
        EXPECT_LT(growth, kAllowedGrowth) << attack.name << ": " << growth / kMiB << " MiB";
        EXPECT_EQ(goodRequestStatus(), "HTTP/1.1 200 OK") << attack.name;
    }
}

// Bodies read at once share one budget of a largest legal body: while one
// large body is on its way, another that does not fit is answered 503 at
// once, and a good request is still served; once the first has gone, the
// budget is free again.
TEST_P(BadClientTest, LargeBodiesShareOneBudget)
{
    RawConnection first(m_port);
    ASSERT_TRUE(first.send(headersFor("Content-Type: application/octet-stream\r\nContent-Length: 62914560\r\n")
                           + std::string(1 << 20, 'x')));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RawConnection second(m_port);
    second.send(headersFor("Content-Type: application/octet-stream\r\nContent-Length: 10485760\r\n"));
    const std::string answer = second.receive(3000);
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos);
    EXPECT_EQ(goodRequestStatus(), "HTTP/1.1 200 OK");
    first.send(std::string(size_t(59) << 20, 'x'));
    first.receive(5000);
    RawConnection third(m_port);
    third.send(headersFor("Content-Type: application/octet-stream\r\nContent-Length: 10485760\r\n")
               + std::string(10 << 20, 'x'));
    EXPECT_NE(statusLine(third.receive(5000)), "HTTP/1.1 503 Service Unavailable");
}

// A refused request is answered before the connection closes.
TEST_P(BadClientTest, RefusalsAreAnswered)
{
    const struct
    {
        std::string request;
        const char *status;
    } cases[] = {
        {headersFor("Content-Length: 536870912\r\n") + std::string(1 << 20, 'z'), "HTTP/1.1 413 Payload Too Large"},
        {"GET /" + std::string(64 * 1024, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
        {headersFor("Transfer-Encoding: gzip\r\n"), "HTTP/1.1 501 Not Implemented"},
        {headersFor("Content-Length: 5\r\nContent-Length: 7\r\n") + "abcdefg", "HTTP/1.1 400 Bad Request"},
        {headersFor("Content-Length: -5\r\n"), "HTTP/1.1 400 Bad Request"},
    };
    for (const auto &refused : cases) {
        RawConnection connection(m_port);
        connection.send(refused.request);
        const std::string answer = connection.receive(5000);
        EXPECT_EQ(statusLine(answer), refused.status) << refused.request.substr(0, 80);
        EXPECT_TRUE(connection.closedByPeer()) << refused.request.substr(0, 80);
    }
}

// A head that does not come whole within a few seconds is answered 408 and
// its connection closed, whether it trickles or stops.
TEST_P(BadClientTest, HeadsMustArriveWithinSeconds)
{
    RawConnection stopped(m_port);
    RawConnection trickling(m_port);
    ASSERT_TRUE(stopped.send("GET / HTTP/1.1\r\nHost: x\r\n"));
    const auto start = std::chrono::steady_clock::now();
    bool open = true;
    for (int i = 0; i < 40 && open; ++i) {
        open = trickling.send("X") && trickling.firstBytes(250).empty() && !trickling.closedByPeer();
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(open);
    EXPECT_LT(took, 8.0);
    EXPECT_EQ(statusLine(stopped.receive(3000)), "HTTP/1.1 408 Request Timeout");
}

// 1,000 idle sockets and 200 slow senders are open: a good request is still
// answered within a second.
TEST_P(BadClientTest, IdleAndSlowClientsDoNotDelayAGoodRequest)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 1000; ++i)
        idle.push_back(std::make_unique<RawConnection>(m_port));
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_port));
        // Half send a head and part of the body they announce, half trickle their head.
        if (i % 2)
            slow.back()->send(headersFor("Content-Length: 100000\r\n") + std::string(500, 'a'));
        else
            slow.back()->send("POST " + m_postPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int round = 0; round < 40 && !done; ++round) {
            for (auto &connection : slow)
                connection->send("a");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::string status = goodRequestStatus();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(status, "HTTP/1.1 200 OK");
        EXPECT_LT(took, 1.0) << "good request " << i;
    }
    done = true;
    trickle.join();
}

INSTANTIATE_TEST_SUITE_P(StandIns, BadClientTest, ::testing::Values("backend", "storage"));

// The settings path reads its own body; a multipart one is a client's fault.
TEST(BackendBadRequests, MultipartSettingsAreAClientError)
{
    QTemporaryDir dir;
    BackendProcess backend(dir.path());
    ASSERT_TRUE(backend.start());
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\n1\r\n--b--\r\n";
    RawConnection connection(backend.port());
    connection.send("POST /api/common/setSettingConfigbyid HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: "
                    + std::to_string(body.size()) + "\r\n\r\n" + body);
    const std::string answer = connection.receive(10000);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 415") << answer.substr(0, 200);
}

// A log-in sent from the loopback address the source names; the reply's body.
std::string rawLogIn(int port, const char *source, const std::string &account, const std::string &password)
{
    const std::string body = "account=" + account + "&password=" + password + "&verify_code=0f3a9c1e55d24b7a8e61c0d9f2b4a7e3"
                             + std::to_string(QDateTime::currentSecsSinceEpoch());
    RawConnection connection(port, source);
    connection.send("POST /api/user/loginNewNNNN HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                    + std::to_string(body.size()) + "\r\n\r\n" + body);
    const std::string answer = connection.receive(15000);
    const size_t blank = answer.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : answer.substr(blank + 4);
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system time of a process so far, from /proc (clock ticks).
double processSecondsOf(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14)
            user = std::stoull(field);
        if (n == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class LogInAttackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_backend = std::make_unique<BackendProcess>(m_dir.path());
        ASSERT_TRUE(m_backend->start());
    }
    QTemporaryDir m_dir;
    std::unique_ptr<BackendProcess> m_backend;
};

// A wrong password costs as much work for an unknown account as for a known
// one (no account enumeration by timing). The back end's own processor time is
// compared: the wall time of a log-in also holds the machine's load.
TEST_F(LogInAttackTest, UnknownAndKnownAccountsTakeTheSameTime)
{
    std::vector<double> known, unknown, knownWall, unknownWall;
    const auto processorSeconds = [this] { return processSecondsOf(m_backend->pid()); };
    for (int i = 0; i < 7; ++i) {
        // Each from its own address, so no back-off comes into play.
        const std::string a = "127.0.2." + std::to_string(2 * i + 1), b = "127.0.2." + std::to_string(2 * i + 2);
        double before = processorSeconds();
        knownWall.push_back(secondsOf([&] { rawLogIn(m_backend->port(), a.c_str(), "demo", "wrong-password"); }));
        known.push_back(processorSeconds() - before);
        before = processorSeconds();
        unknownWall.push_back(secondsOf([&] { rawLogIn(m_backend->port(), b.c_str(), "nobody", "wrong-password"); }));
        unknown.push_back(processorSeconds() - before);
    }
    // Sums, not medians: the kernel counts processor time in ticks of 10 ms,
    // a third of one hash.
    const double knownTotal = std::accumulate(known.begin(), known.end(), 0.0);
    const double unknownTotal = std::accumulate(unknown.begin(), unknown.end(), 0.0);
    ASSERT_GT(knownTotal, 0.0) << "no processor time read for the back end";
    const double ratio = unknownTotal / knownTotal;
    const std::string figures = std::to_string(unknownTotal * 1000) + " ms against "
        + std::to_string(knownTotal * 1000) + " ms of processor time in 7 log-ins each (median wall "
        + std::to_string(median(unknownWall) * 1000) + " against " + std::to_string(median(knownWall) * 1000) + ")";
    EXPECT_GT(ratio, 0.5) << figures;
    EXPECT_LT(ratio, 2.0) << figures;
}

// After five failures an address must wait before its next attempt is even
// checked; another address logs in meanwhile.
TEST_F(LogInAttackTest, AnAddressBacksOffAfterFailures)
{
    const std::string password = m_backend->demoPassword().toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(rawLogIn(m_backend->port(), "127.0.3.1", "demo", "wrong-password").find("Account or password error"),
                  std::string::npos);
    EXPECT_NE(rawLogIn(m_backend->port(), "127.0.3.1", "demo", password).find("Too many failed attempts"),
              std::string::npos);
    EXPECT_NE(rawLogIn(m_backend->port(), "127.0.3.2", "demo", password).find("\"code\":1"), std::string::npos);
}

// 32 clients sending wrong passwords do not slow a signed-in request: the
// hashes run outside the store's lock, a few at a time.
TEST_F(LogInAttackTest, WrongPasswordsDoNotSlowSignedInRequests)
{
    const std::string login = rawLogIn(m_backend->port(), "127.0.4.1", "demo", m_backend->demoPassword().toStdString());
    const size_t at = login.find("\"token\":\"");
    ASSERT_NE(at, std::string::npos) << login;
    const std::string token = login.substr(at + 9, login.find('"', at + 9) - at - 9);
    std::atomic<bool> done{false};
    std::vector<std::thread> attackers;
    for (int i = 0; i < 32; ++i) {
        attackers.emplace_back([&, i] {
            const std::string source = "127.0.5." + std::to_string(i + 1);
            for (int n = 0; n < 200 && !done; ++n)
                rawLogIn(m_backend->port(), source.c_str(), "demo", "wrong-password");
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> times;
    for (int i = 0; i < 10; ++i) {
        times.push_back(secondsOf([&] {
            RawConnection connection(m_backend->port());
            connection.send("POST /api/user/index HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\ntoken: " + token
                            + "\r\nContent-Length: 0\r\n\r\n");
            EXPECT_NE(connection.receive(15000).find("\"code\":1"), std::string::npos);
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    done = true;
    for (std::thread &attacker : attackers)
        attacker.join();
    EXPECT_LT(median(times), 0.1) << median(times) * 1000 << " ms";
}

} // namespace
