#include "tests/support/RawConnection.h"
#include "StorageProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <memory>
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
        } else {
            m_storage = std::make_unique<StorageProcess>(m_dir.path());
            ASSERT_TRUE(m_storage->start());
            m_port = m_storage->url().section(QLatin1Char(':'), -1).toInt();
            m_postPath = "/drawings";
            m_good = "GET /drawings HTTP/1.1\r\n";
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

} // namespace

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
