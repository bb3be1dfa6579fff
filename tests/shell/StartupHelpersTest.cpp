/*
 * Checks helpers that save text, list network adapters, hold a single-instance lock and probe a
 * back end, against real files and loopback sockets. The save tests rest on one rule: the text
 * goes first to a sibling named after the target plus "temp", so blocking that name makes the save
 * fail. Each case builds its own temporary folder or server, so none depends on another having
 * run.
 */
#include "cloud/NetworkCheck.h"
#include "shell/MacAddressList.h"
#include "shell/PlatformChecks.h"
#include "shell/SaveTextFile.h"
#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives "<missing>" for a file that cannot be opened, so a lost drawing does not compare equal to
// an empty one.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

TEST(SaveTextFile, ReplacesTargetsAndKeepsThemWhenItCannotWrite)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("drawing.svg"));

    EXPECT_TRUE(saveTextFile(target, QStringLiteral("<svg>新</svg>")));
    EXPECT_EQ(readText(target), QStringLiteral("<svg>新</svg>"));
    // A finished save leaves no temporary sibling behind.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("temp")));

    // With the target read-only, a save that opened it for writing would be refused to an ordinary
    // user; replacing it must still work.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    EXPECT_TRUE(saveTextFile(target, QStringLiteral("<svg/>")));
    EXPECT_EQ(readText(target), QStringLiteral("<svg/>"));

    // The temporary file cannot be opened: the drawing stays as it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("drawing.svgtemp")));
    EXPECT_FALSE(saveTextFile(target, QStringLiteral("lost?")));
    EXPECT_EQ(readText(target), QStringLiteral("<svg/>"));

    EXPECT_FALSE(saveTextFile(dir.filePath(QStringLiteral("no/such/folder/a.svg")), QStringLiteral("x")));
}

TEST(SaveTextFile, FullDiskKeepsTheOldDrawing)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    // A "temporary file" that takes no byte: the write fails as on a full disk.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("drawing.svg"));
    ASSERT_TRUE(saveTextFile(target, QStringLiteral("<svg>old</svg>")));
    // The link sits at the temporary name, so the write meets the full device while the old
    // drawing stays untouched under its own name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), target + QStringLiteral("temp")));
    EXPECT_FALSE(saveTextFile(target, QString(100000, QLatin1Char('x'))));
    EXPECT_EQ(readText(target), QStringLiteral("<svg>old</svg>"));
}

TEST(MacAddressList, KeepsPhysicalAdaptersOnly)
{
    const struct
    {
        QList<NetworkAdapter> adapters;
        // The last kept address, a semicolon, then the kept addresses in input order, joined by
        // commas and in upper case. In the last case wg0 has no address and ib0 has eight bytes
        // instead of six, so 01 and 02 remain and 02 leads.
        const char *expected;
    } cases[] = {
        {{}, ";"},
        {{{"lo", "00:00:00:00:00:00", true}, {"vmware network adapter", "00:50:56:C0:00:01", false},
          {"Teredo Tunneling Pseudo-Interface", "00:00:00:00:00:00", false}, {"isatap.local", "00:00:00:00:00:E0", false}},
         ";"},
        {{{"eth0", "aa:bb:cc:dd:ee:01", false}}, "AA:BB:CC:DD:EE:01;AA:BB:CC:DD:EE:01"},
        {{{"eth0", "aa:bb:cc:dd:ee:01", false}, {"wg0", "", false}, {"ib0", "80:00:00:48:FE:80:00:00", false},
          {"wlan0", "aa:bb:cc:dd:ee:02", false}},
         "AA:BB:CC:DD:EE:02;AA:BB:CC:DD:EE:01,AA:BB:CC:DD:EE:02"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(macAddressList(c.adapters), QLatin1String(c.expected));
}

TEST(SingleInstance, OneHolderAtATime)
{
    QTemporaryDir dir;
    // Held by pointer so that reset() can end the first holder while the second object, with the
    // same name and folder, still exists.
    auto first = std::make_unique<SingleInstance>(QStringLiteral("__DRAVO_ENDUSER__"), dir.path());
    ASSERT_TRUE(first->acquire());
    SingleInstance second(QStringLiteral("__DRAVO_ENDUSER__"), dir.path());
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

TEST(NetworkCheck, LoopbackBackEndCountsWhenItListens)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Built while the server listens, because serverPort() gives 0 once it is closed.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/").arg(server.serverPort()));
    EXPECT_TRUE(NetworkCheck::isOnline(url));
    server.close();
    EXPECT_FALSE(NetworkCheck::isOnline(url));
    EXPECT_TRUE(PlatformChecks::windowsVersionSupported());
}

} // namespace
