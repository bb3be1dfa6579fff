#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include "ScriptedServer.h"
#include "nesting/online/AbstractService.h"
#include "nesting/online/InternetNester.h"
#include "nesting/online/TcpRequestImpl.h"
#include "nesting/online/VennorErrors.h"
#include "svg/context/CSVGContext.h"
#include "tests/support/TempSettings.h"

using Vennor::TcpRequestImpl;

namespace {

// The framed greeting that lets a connection succeed; the tests of bad peers replace it.
const QByteArray kGreeting = ScriptedServer::frame("_ssn:///\"hello\"");

// Short deadlines keep the silent-peer cases quick, and the elapsed-time limits in the tests are
// chosen to lie above them.
TcpRequestImpl::Deadlines quick()
{
    TcpRequestImpl::Deadlines d;
    d.connect = std::chrono::milliseconds(2000);
    d.io = std::chrono::milliseconds(400);
    return d;
}

NestingServiceOptions quickOptions()
{
    NestingServiceOptions o;
    o.deadlines = quick();
    return o;
}

} // namespace

TEST(TcpTransportTest, ReadsFramesByTheirLength)
{
    // The second reply is four zero bytes, a length of 0 with no body after it.
    ScriptedServer server(kGreeting, {ScriptedServer::frame("12345"), ScriptedServer::frame("")});
    TcpRequestImpl transport(quick());
    EXPECT_TRUE(transport.disconnect().isEmpty()); // not connected: nothing happens
    ASSERT_TRUE(transport.connect("127.0.0.1", server.port()).isEmpty());
    EXPECT_EQ(transport.host(), "127.0.0.1");
    EXPECT_EQ(transport.port(), server.port());
    EXPECT_EQ(transport.request({ScriptedServer::frame("a")}, 30000), "12345");
    // An empty frame is an empty body, the next frame stays whole.
    EXPECT_EQ(transport.request({ScriptedServer::frame("b")}, 30000), "");
    EXPECT_TRUE(transport.isConnected());
}

// Each peer breaks the framing or refuses at one point, and the client must report an error in
// time instead of hanging or accepting the data.
TEST(TcpTransportTest, RefusesBadPeers)
{
    struct Case
    {
        const char *name;
        QByteArray greeting;
        QByteArray reply;
        // Tells at which step the error is due: false means connect itself fails, true means
        // connect succeeds and the request fails.
        bool connects;
    };
    // The prefix announces 4294967295 bytes but a single one follows, so the length itself has to
    // be refused or the wait has to end.
    const QByteArray huge = QByteArray::fromHex("ffffffff") + "x";
    // In the last case the prefix 00000010 promises 16 bytes and 3 arrive. In the one before it,
    // "ok" is a whole frame, yet the surplus behind it still turns the reply into an error.
    const Case cases[] = {
        {"error greeting", ScriptedServer::frame("_err://vnr/busy: try later"), QByteArray(), false},
        {"no greeting", QByteArray(), QByteArray(), false},
        {"4 GiB greeting", huge, QByteArray(), false},
        {"4 GiB reply", kGreeting, huge, true},
        {"bytes after the reply", kGreeting, ScriptedServer::frame("ok") + "surplus", true},
        {"short reply then silence", kGreeting, QByteArray::fromHex("00000010") + "abc", true},
    };
    for (const Case &c : cases) {
        ScriptedServer server(c.greeting, {c.reply});
        TcpRequestImpl transport(quick());
        QElapsedTimer clock;
        clock.start();
        const QByteArray connected = transport.connect("127.0.0.1", server.port());
        if (!c.connects) {
            EXPECT_TRUE(connected.startsWith("_err://vnr/")) << c.name << ": " << connected.constData();
            // A failed connect must not leave the host set, as if there were a connection.
            EXPECT_TRUE(transport.host().isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(connected.isEmpty()) << c.name;
            const QByteArray reply = transport.request({ScriptedServer::frame("q")}, 30000);
            EXPECT_TRUE(reply.startsWith("_err://vnr/")) << c.name << ": " << reply.constData();
        }
        // The limit lies above the connect and io deadlines together, 2000 + 400 ms.
        EXPECT_LT(clock.elapsed(), 3000) << c.name;
    }
}

TEST(TcpTransportTest, ClosedPortFailsWithinTheConnectDeadline)
{
    QByteArray port;
    {
        // Lives only for this block: its destructor closes the listener, so the port read from it
        // refuses the connection below.
        ScriptedServer gone(kGreeting, {});
        port = gone.port();
    }
    TcpRequestImpl transport(quick());
    const QByteArray reply = transport.connect("127.0.0.1", port);
    EXPECT_TRUE(reply.startsWith("_err://vnr/")) << reply.constData();
    // A silent listener that never accepts: the connect deadline ends it.
    ScriptedServer silent(QByteArray(), {}, false);
    QElapsedTimer clock;
    clock.start();
    // The same transport is used again, so the refused attempt before must leave it fit for
    // another.
    EXPECT_TRUE(transport.connect("127.0.0.1", silent.port()).startsWith("_err://vnr/"));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(NestingSessionTest, LongRequestsTravelInPiecesFromTheEnd)
{
    ScriptedServer server(kGreeting, {ScriptedServer::frame("_ssn:///\"heartbeat\""), ScriptedServer::frame("_ssn:///"),
                                      ScriptedServer::frame("_ssn:///"), ScriptedServer::frame("_ssn:///ok")});
    AbstractService service(nullptr, quickOptions());
    ASSERT_TRUE(service.connect("127.0.0.1", server.port()).isEmpty());
    // Ten bytes in pieces of at most 4 are cut from the end: "ghij", then "cdef", then the
    // remaining "ab". The heartbeat takes the first scripted reply and the three pieces the
    // others, so the result is the fourth.
    EXPECT_EQ(service.sendFrames("abcdefghij", QByteArray(), 4), "_ssn:///ok");
    const QList<QByteArray> bodies = server.received();
    ASSERT_EQ(bodies.size(), 4);
    EXPECT_EQ(bodies[0], "_ssn:///echo?\"heartbeat\"");
    EXPECT_EQ(bodies[1], "_ssn:///xparam?ghij");
    EXPECT_EQ(bodies[2], "_ssn:///xparam?cdef");
    // The last piece travels without the xparam prefix, which marks it as the end of the request.
    EXPECT_EQ(bodies[3], "ab");
}

TEST(NestingSessionTest, ErrorOrEndlessRepliesEndTheExchange)
{
    {
        ScriptedServer server(kGreeting, {ScriptedServer::frame("_ssn:///\"heartbeat\""),
                                          ScriptedServer::frame("_err://vnr/limit: no")});
        AbstractService service(nullptr, quickOptions());
        ASSERT_TRUE(service.connect("127.0.0.1", server.port()).isEmpty());
        EXPECT_EQ(service.sendFrames("abcdefghij", QByteArray(), 4), "_err://vnr/limit: no");
        // The heartbeat and "ghij" are the two requests; after the error the pieces "cdef" and
        // "ab" are not sent.
        EXPECT_EQ(server.received().size(), 2);
    }
    {
        // A server that always announces more: the client gives up.
        ScriptedServer server(kGreeting, {ScriptedServer::frame("_ssn:///\"heartbeat\""),
                                          ScriptedServer::frame("_ssn:///xparam?")});
        AbstractService service(nullptr, quickOptions());
        ASSERT_TRUE(service.connect("127.0.0.1", server.port()).isEmpty());
        // Three bytes fit in one piece of 64, so what keeps the exchange going is the reply: the
        // server repeats its last entry for each further request.
        EXPECT_TRUE(service.sendFrames("abc", QByteArray(), 64).startsWith("_err://vnr/"));
    }
    {
        // Continuation replies that grow without end are cut at the frame cap.
        NestingServiceOptions options = quickOptions();
        // One reply body has 1015 bytes, well under this cap, so only their sum can pass it: four
        // make 4060 and the fifth brings 5075.
        options.deadlines.maxFrame = 4096;
        ScriptedServer server(kGreeting, {ScriptedServer::frame("_ssn:///\"heartbeat\""),
                                          ScriptedServer::frame("_ssn:///xparam?" + QByteArray(1000, 'x'))});
        AbstractService service(nullptr, options);
        ASSERT_TRUE(service.connect("127.0.0.1", server.port()).isEmpty());
        EXPECT_TRUE(service.sendFrames("abc", QByteArray(), 64).startsWith("_err://vnr/"));
    }
}

// The personal store is the test program's own: programs that run side by
// side (or another tree's) must never read each other's endpoints.
TEST(NestingSessionTest, PersonalStoreLivesInTheProgramsOwnFolder)
{
    const QSettings personal(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("personal"));
    const QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("personal"));
    // Only the folders are compared, since the two formats give the file different extensions.
    EXPECT_EQ(QFileInfo(personal.fileName()).absolutePath(), QFileInfo(ini.fileName()).absolutePath());
}

TEST(NestingSessionTest, EndpointRetriesAndErrorTexts)
{
    // retry_cout 0: nothing is tried.
    CSVGContext::openSettings()->setValue(QStringLiteral("network/retry_cout"), 0);
    AbstractService service(nullptr, quickOptions());
    // With no attempt made there is no error to return, so here the empty result does not mean
    // that a connection exists.
    EXPECT_TRUE(service.connect("127.0.0.1", "1").isEmpty());
    // Removed at once so that later connects in this program use the normal retry count again.
    CSVGContext::openSettings()->remove(QStringLiteral("network/retry_cout"));
    // A port text with a colon in it is treated as a broken precondition and throws, unlike a
    // failed connection, which returns text.
    EXPECT_THROW(service.connect("127.0.0.1", "1:2"), Vennor::AssertionError);

    // A malformed endpoint reaches no caller of a command as an exception.
    QSettings personal(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("personal"));
    // The stored endpoint has no ":port" part, so it cannot be split into host and port.
    personal.setValue(QStringLiteral("share/server111"), QStringLiteral("no-port-here"));
    // Writes the value out before the client below is created.
    personal.sync();
    InternetNester client(nullptr, quickOptions());
    EXPECT_NO_THROW(client.cancel(QStringLiteral("job")));
    EXPECT_TRUE(client.setServer("1", "u", "p", "127.0.0.1:1").contains("_err://vnr/"));
    // Other tests in this program share the store and must not pick up the bad endpoint.
    personal.remove(QStringLiteral("share/server111"));
    personal.sync();

    service.reportError("_err://vnr/auth: wrong password");
    // The text after the first colon that follows the error path is kept as it is, including its
    // leading space.
    EXPECT_EQ(service.lastErr(), QStringLiteral(" wrong password"));
    // The key is filled with the character "0" to the next multiple of 8. A length that is already
    // a multiple still gains a whole block: 5 becomes 8, 8 becomes 16, 20 becomes 24.
    EXPECT_EQ(AbstractService::sessionKeyFromShared("12345"), "12345000");
    EXPECT_EQ(AbstractService::sessionKeyFromShared("12345678"), "1234567800000000");
    EXPECT_EQ(AbstractService::sessionKeyFromShared(QByteArray(20, '7')), QByteArray(20, '7') + "0000");
}

TEST(NestingSessionTest, BadSetupRepliesFailTheConnection)
{
    // The replies lack the Y entry, give it a value that is no number, give zero, give 23 digits
    // (more than 64 bits can hold), or are an error outright.
    for (const QByteArray &reply :
         {QByteArray("_ssn:///{Z: 5, }"), QByteArray("_ssn:///{Y: 12x4, }"), QByteArray("_ssn:///{Y: 0, }"),
          QByteArray("_ssn:///{Y: 99999999999999999999999, }"), QByteArray("_err://vnr/setup: no")}) {
        // The setup reply comes first, as the agreement runs ahead of the heartbeat; a client that
        // wrongly accepted it would find a valid heartbeat next and connect.
        ScriptedServer server(kGreeting, {ScriptedServer::frame(reply), ScriptedServer::frame("_ssn:///\"heartbeat\"")});
        NestingServiceOptions options = quickOptions();
        options.keyAgreement = true;
        AbstractService service(nullptr, options);
        // The account must be known for the agreement; a first log-in sets it.
        service.login("u", "p", "1");
        const QByteArray result = service.connect("127.0.0.1", server.port());
        EXPECT_TRUE(result.contains("_err://vnr/")) << reply.constData();
        // A failed agreement must leave no key behind that later traffic could be encrypted with.
        EXPECT_FALSE(service.hasSessionKey()) << reply.constData();
    }
}

TEST(NestingClientParsingTest, MalformedRepliesGiveNothing)
{
    struct Case
    {
        QByteArray reply;
    };
    // These range from nothing at all to a lone quotation mark, missing quotation marks, a missing
    // prefix, zero bytes and an object that breaks off after a key.
    const QByteArray replies[] = {"", "_ssn:///", "garbage", "_ssn:///\"", "_ssn:///unquoted", "\"x\"",
                                  QByteArray(3, '\0'), "_ssn:///{job_id:"};
    for (const QByteArray &reply : replies) {
        // The order matters: heartbeat and token serve setServer, and the last entry is the one
        // that pickup must turn into an empty result.
        ScriptedServer server(kGreeting, {ScriptedServer::frame("_ssn:///\"heartbeat\""),
                                          ScriptedServer::frame("_ssn:///\"token\""),
                                          ScriptedServer::frame("_ssn:///\"heartbeat\""), ScriptedServer::frame(reply)});
        InternetNester client(nullptr, quickOptions());
        ASSERT_TRUE(client.setServer("1", "u", "p", "127.0.0.1:" + server.port()).isEmpty());
        // Shows that the log-in took the second reply and dropped its quotation marks, so the
        // script is in step before pickup.
        ASSERT_EQ(client.token(), QStringLiteral("token"));
        EXPECT_TRUE(client.pickup(QStringLiteral("j")).isEmpty()) << reply.constData();
        EXPECT_TRUE(InternetNester::parseJobList(reply.mid(8)).isEmpty()) << reply.constData();
    }
    EXPECT_TRUE(InternetNester::parseJobList("x[1]").isEmpty());
    const QList<OnlineNesterJob> two = InternetNester::parseJobList(
        "[{job_id:\"a\",complete_percent:12.5,error_code:3.5,job_name:\"" + QByteArray("T25l").append("\"},{job_id:\"b\",}]"));
    // Asserted, because the lines below index into the list.
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].jobId, QStringLiteral("a"));
    EXPECT_EQ(two[0].completePercent, QStringLiteral("12.5"));
    // The reply has no such entry, so the default "0" shows; the error code of 3.5 below is not a
    // whole number and reads as 0.
    EXPECT_EQ(two[0].efficient, QStringLiteral("0"));
    EXPECT_EQ(two[0].errorCode, 0);
    EXPECT_EQ(two[0].title, QStringLiteral("One"));
    // Without "::" in the decoded name, title and subtitle are the same, and without a ":" after
    // the encoded part the owner stays empty.
    EXPECT_EQ(two[0].subtitle, QStringLiteral("One"));
    EXPECT_TRUE(two[0].owner.isEmpty());
    EXPECT_EQ(two[1].jobId, QStringLiteral("b"));
    // Only the name is encoded. The Base64 alphabet has no colon, so the first colon after it can
    // only start the owner, here "shop".
    const QByteArray name = QByteArray("Door::Left").toBase64(QByteArray::Base64UrlEncoding);
    // A single object without brackets is read as a list of one; value(0) gives a default job if
    // the list is empty, so a parse failure shows as failed checks and not as a crash.
    const OnlineNesterJob job = InternetNester::parseJobList("{job_name:\"" + name + ":shop\",}").value(0);
    EXPECT_EQ(job.title, QStringLiteral("Door"));
    EXPECT_EQ(job.subtitle, QStringLiteral("Left"));
    EXPECT_EQ(job.owner, QStringLiteral("shop"));
}
