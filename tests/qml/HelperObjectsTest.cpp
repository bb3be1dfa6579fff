// FileUpload, the design package format and Tools, against files on disk and
// the stand-in's storage and public-IP paths.
#include "svg/DesignPackage.h"
#include "qml/FileUpload.h"
#include "qml/Tools.h"

#include "servers/backend/CuttingStore.h"
#include "svg/context/CSVGContext.h"
#include "tests/qml/PageFixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTextCodec>

#include <sqlite3.h>

namespace {

// The newline at the end is part of the drawing, so comparing byte for byte also notices trimmed
// white space.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"><path d=\"M0 0 L5 5 Z\"/></svg>\n";

// Gives FileUpload real files to work on in a temporary folder. The file helpers resolve names
// against m_path, which a test may point to a folder below m_dir to keep its cases apart.
class FileUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path();
        // Settings outlast a single test, so a code page stored earlier is removed; otherwise it
        // could decide how the lists here are decoded.
        CSVGContext::openSettings()->remove(QLatin1String(DesignPackage::CodePageKey));
    }

    void writeFile(const QString &name, const QByteArray &data)
    {
        QFile file(QDir(m_path).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(QDir(m_path).filePath(name));
        // A file that cannot be opened reads as empty, so a package that was not written fails the
        // comparison with its drawing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs openFile on the CSV through an answering chooser; the row description.
    QJsonArray build(FileUpload &upload, const QByteArray &csv)
    {
        writeFile(QStringLiteral("list.csv"), csv);
        // The chooser takes the place of a file dialog. It reads m_path when it is called, so it
        // follows a test that has moved to another folder.
        upload.setChooser([this](const QString &title, const QString &filter) {
            EXPECT_EQ(title, QStringLiteral("Open File"));
            EXPECT_EQ(filter, QStringLiteral("csv(*.csv)"));
            return QDir(m_path).filePath(QStringLiteral("list.csv"));
        });
        // The spy is attached before the call and read straight after it, so openFile has to emit
        // its signal before it returns.
        QSignalSpy built(&upload, &FileUpload::cppSignalB);
        upload.openFile();
        EXPECT_EQ(built.size(), 1);
        if (built.isEmpty())
            return {};
        // The signal carries the description as JSON text first and the folder of the list second.
        EXPECT_EQ(built[0][1].toString(), m_path);
        return QJsonDocument::fromJson(built[0][0].toString().toUtf8()).array();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

QByteArray utf16WithMark(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    // size() counts 16-bit units, hence the factor of 2 for bytes. The units are copied as they
    // lie in memory, lowest byte first on a little-endian machine, which is the order that the
    // mark ff fe announces.
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

TEST_F(FileUploadTest, CsvListsGivePackagesForTheirUsableRows)
{
    // The first line is skipped as a header. A row is used only if it has exactly eight fields, a
    // number that is not empty and names no other folder, and a drawing of that number beside the
    // list. "R2,Bumper,Car,,,,," counts: its seven commas make eight fields, five of them empty.
    const QByteArray header = "number,name,c1,c2,c3,c4,c5,c6\n";
    const struct
    {
        const char *what;
        QByteArray csv;
        QStringList numbers;
        // Only the first row's field is compared. The fields after number and name are category1
        // to category6, so "KX-5", the sixth field, is category4. In the CRLF case the "\r" stays
        // in the last field, which gives "S\r".
        QString checkedField;
        QString checkedValue;
    } cases[] = {
        {"eight fields", header + "R1,Hood,Car,B-Borvik,Aster,KX-5,2022,\nR2,Bumper,Car,,,,,\n", {"R1", "R2"}, "category4", "KX-5"},
        {"seven and nine fields", header + "R1,Hood,Car,B,A,K,2022\nR2,Hood,Car,B,A,K,2022,,x\nR3,a,b,c,d,e,f,g\n", {"R3"},
         "name", "a"},
        {"empty number", header + ",Hood,Car,B,A,K,2022,S\nR1,Hood,Car,B,A,K,2022,S\n", {"R1"}, "category6", "S"},
        {"missing drawing", header + "R9,Hood,Car,B,A,K,2022,S\nR1,Hood,Car,B,A,K,2022,S\n", {"R1"}, "number", "R1"},
        {"CRLF", "number,name,c1,c2,c3,c4,c5,c6\r\nR1,Hood,Car,B,A,K,2022,S\r\n", {"R1"}, "category6", "S\r"},
        {"UTF-16 with mark", utf16WithMark(QStringLiteral("n,n,1,2,3,4,5,6\nR1,前盖,轿车,B,A,K,2022,S\n")), {"R1"}, "name",
         QStringLiteral("前盖")},
        {"code page", header + QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("R1,前盖,轿车,B,A,K,2022,S\n")),
         {"R1"}, "category1", QStringLiteral("轿车")},
        {"UTF-8", header + QStringLiteral("R1,보닛,승용차,B,A,K,2022,S\n").toUtf8(), {"R1"}, "name", QStringLiteral("보닛")},
        {"leaving the folder", header + "../x,Hood,Car,B,A,K,2022,S\nsub/R1,a,b,c,d,e,f,g\nR1,a,b,c,d,e,f,g\n", {"R1"},
         "number", "R1"},
        {"header only", header, {}, "", ""},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case in a folder of its own; "../x" would reach the folder above.
        m_path = m_dir.filePath(QStringLiteral("case%1").arg(++index));
        ASSERT_TRUE(QDir().mkpath(m_path));
        writeFile(QStringLiteral("R1.svg"), kSvg);
        writeFile(QStringLiteral("R2.svg"), kSvg);
        writeFile(QStringLiteral("R3.svg"), kSvg);
        // The drawings in "sub" and in the folder above do exist, so rows naming them are left out
        // because of their path and not for want of a file.
        QDir(m_path).mkdir(QStringLiteral("sub"));
        writeFile(QStringLiteral("sub/R1.svg"), kSvg);
        writeFile(QStringLiteral("../x.svg"), kSvg);

        // A new object for each case keeps the package list of the previous case out of the
        // comparison.
        FileUpload upload;
        const QJsonArray rows = build(upload, c.csv);
        QStringList numbers;
        for (const QJsonValue row : rows)
            numbers << row.toObject().value("number").toString();
        // Compared as ordered lists: the description and the packages both follow the order of the
        // CSV's rows.
        EXPECT_EQ(numbers, c.numbers);
        QStringList expectedPaths;
        for (const QString &number : c.numbers)
            expectedPaths << QDir(m_path).filePath(number + ".pdb");
        EXPECT_EQ(upload.packages(), expectedPaths);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.first().toObject().value(c.checkedField).toString(), c.checkedValue);
        }
        // Each package is read back from disk and must give the drawing's exact bytes.
        for (const QString &number : c.numbers)
            EXPECT_EQ(DesignPackage::read(readFile(number + ".pdb")), kSvg) << qPrintable(number);
        EXPECT_FALSE(QFile::exists(m_dir.filePath("x.pdb")));
        EXPECT_FALSE(QFile::exists(QDir(m_path).filePath("sub/R1.pdb")));
    }
}

TEST_F(FileUploadTest, NoChoiceDoesNothingAndAnUnreadableListGivesAnEmptyDescription)
{
    FileUpload upload;
    upload.setChooser([](const QString &, const QString &) { return QString(); });
    QSignalSpy built(&upload, &FileUpload::cppSignalB);
    // An empty path means that nothing was chosen, and then no signal is sent at all.
    upload.openFile();
    EXPECT_TRUE(built.isEmpty());

    upload.setChooser([this](const QString &, const QString &) { return QDir(m_path).filePath("missing.csv"); });
    upload.openFile();
    // A chosen file that cannot be read still sends the signal, with "[]" as its description, so
    // the receiver hears of the attempt.
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built[0][0].toString(), QStringLiteral("[]"));
    EXPECT_TRUE(upload.packages().isEmpty());
}

TEST_F(FileUploadTest, PackageThatCannotBeWrittenLeavesListAndDescription)
{
    writeFile(QStringLiteral("R1.svg"), kSvg);
    writeFile(QStringLiteral("R2.svg"), kSvg);
    // A folder in the package's place: it cannot be written.
    ASSERT_TRUE(QDir(m_path).mkdir(QStringLiteral("R1.pdb")));
    FileUpload upload;
    const QJsonArray rows = build(upload, "n,n,1,2,3,4,5,6\nR1,a,b,c,d,e,f,g\nR2,a,b,c,d,e,f,g\n");
    // R1 has a usable row and a drawing but is left out of both results, and its failure does not
    // stop R2 after it.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("number").toString(), QStringLiteral("R2"));
    EXPECT_EQ(upload.packages(), QStringList{QDir(m_path).filePath("R2.pdb")});
}

TEST_F(FileUploadTest, PackagesRoundTripByteForByteAndReplaceLongerFiles)
{
    const QByteArray drawings[] = {kSvg, QStringLiteral("<svg><text>前盖 보닛</text></svg>\n").toUtf8(), QByteArray()};
    for (const QByteArray &svg : drawings) {
        const QByteArray package = DesignPackage::write(svg);
        // Ten letters, the Base64 text and a newline make up a package, so an empty drawing gives
        // the least possible size: 10 + 0 + 1 = 11.
        ASSERT_GE(package.size(), 11);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(QChar(package[i]).isLetter() && package[i] < 'z' + 1) << package.left(10).constData();
        // Only the part after the ten letters is fixed by the drawing, so the letters are checked
        // for kind and not compared with a fixed text.
        EXPECT_EQ(package.mid(10), svg.toBase64() + '\n');
        EXPECT_EQ(DesignPackage::read(package), svg);
    }
    // Packages of older writers in the code page are read as UTF-8.
    const QByteArray old = "abcdefghij" + QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("<svg>前盖</svg>")).toBase64();
    // The bytes in the package are GBK, yet read returns UTF-8, so the characters are kept while
    // the bytes differ. This package also ends without a newline.
    EXPECT_EQ(DesignPackage::read(old), QStringLiteral("<svg>前盖</svg>").toUtf8());

    writeFile(QStringLiteral("R1.svg"), kSvg);
    // The file in the way is far longer than the new package. If it were not cut down, the rest of
    // its 10000 bytes would remain and the size check below would fail.
    writeFile(QStringLiteral("R1.pdb"), QByteArray(10000, 'x'));
    FileUpload upload;
    build(upload, "n,n,1,2,3,4,5,6\nR1,a,b,c,d,e,f,g\n");
    const QByteArray written = readFile(QStringLiteral("R1.pdb"));
    EXPECT_EQ(written.size(), 10 + kSvg.toBase64().size() + 1);
    EXPECT_EQ(DesignPackage::read(written), kSvg);
}

TEST_F(FileUploadTest, PropertiesNotifyOnlyOnChange)
{
    FileUpload upload;
    QSignalSpy names(&upload, &FileUpload::nameChanged);
    QSignalSpy years(&upload, &FileUpload::yearChanged);
    EXPECT_EQ(upload.name(), QStringLiteral("none"));
    // Setting the value already held sends nothing, so each spy counts one signal from its two
    // calls. For the year this relies on 0 being the starting value.
    upload.setName(QStringLiteral("none"));
    upload.setName(QStringLiteral("x"));
    upload.setYear(0);
    upload.setYear(2024);
    EXPECT_EQ(names.size(), 1);
    EXPECT_EQ(years.size(), 1);
    EXPECT_EQ(upload.year(), 2024);
}

// Adds nothing to the fixture; it gives the tests that need the server a suite of their own.
class StandInHelpersTest : public PageFixture
{
};

TEST_F(StandInHelpersTest, SureUploadStoresEveryPackage)
{
    startServer();
    {
        // The server's storage keys are read straight from its database, and the connection is
        // closed again before any upload. Together with the API address they go into the settings
        // before the FileUpload is created.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_server->databasePath().toUtf8().constData(), &db), SQLITE_OK);
        const auto keys = CuttingStore(db).storageKeys();
        sqlite3_close(db);
        auto settings = CSVGContext::openSettings();
        settings->setValue(QStringLiteral("network/api_base_url"), m_server->apiBaseUrl());
        settings->setValue(QStringLiteral("storage/access_key"), keys.first);
        settings->setValue(QStringLiteral("storage/secret_key"), keys.second);
    }
    QTemporaryDir folder;
    for (const char *name : {"T1.svg", "T2.svg"}) {
        QFile file(QDir(folder.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSvg);
    }
    QFile csv(QDir(folder.path()).filePath("list.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("n,n,1,2,3,4,5,6\nT1,a,b,c,d,e,f,g\nT2,a,b,c,d,e,f,g\n");
    // Closing writes out the buffered rows; without it buildFrom could read an empty or partial
    // list.
    csv.close();

    FileUpload upload;
    upload.sureUpload();  // nothing built yet: nothing sent
    // A request sent by mistake gets 200 ms to reach the log before its absence is checked.
    QTest::qWait(200);
    EXPECT_FALSE(requestLog().contains("/storage/upload"));
    upload.buildFrom(csv.fileName());
    upload.sureUpload();
    // What the server returns is compared with the package on disk. The uploads may still be
    // running when sureUpload returns, so each address is asked again until the bytes agree.
    for (const char *name : {"T1.pdb", "T2.pdb"}) {
        QFile package(QDir(folder.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(package.open(QIODevice::ReadOnly));
        const QByteArray expected = package.readAll();
        QByteArray stored;
        EXPECT_TRUE(QTest::qWaitFor(
            [&]() {
                stored = PageTesting::get(serverRoot() + "/storage/" + QLatin1String(name));
                return stored == expected;
            },
            10000))
            << name;
    }
}

TEST_F(StandInHelpersTest, AlbumLibraryFilesAndThePlaceholderAreServed)
{
    startServer();
    const QJsonArray album = PageTesting::post(m_server->apiBaseUrl() + "template_new/getImagesByCode", {{"code", "DV1001"}}, QString())
                                 .json.value("data").toArray();
    ASSERT_EQ(album.size(), 2);
    // The first four bytes of the PNG signature are enough to tell a picture from an error text.
    for (const QJsonValue address : album)
        EXPECT_EQ(PageTesting::get(address.toString()).left(4), QByteArray("\x89PNG")) << qPrintable(address.toString());
    // An unknown code is answered with an empty list of pictures.
    EXPECT_TRUE(PageTesting::post(m_server->apiBaseUrl() + "template_new/getImagesByCode", {{"code", "none"}}, QString())
                    .json.value("data").toArray().isEmpty());
    // A library template's file is the drawing's SVG text.
    const QByteArray drawing = PageTesting::get(serverRoot() + "/library/l2/DV1005.pdb");
    EXPECT_TRUE(drawing.startsWith("<?xml") && drawing.contains("position_id=\"1\"")) << drawing.left(80).constData();
    EXPECT_EQ(PageTesting::get(serverRoot() + "/uploads/wutu.png").left(4), QByteArray("\x89PNG"));
    // The escaped slash makes "..%2F" part of the file name; a name that leads out of the library
    // folder must give no content.
    EXPECT_TRUE(PageTesting::get(serverRoot() + "/library/l1/..%2Fbackend.sqlite").isEmpty());
}

TEST_F(StandInHelpersTest, HostAddressWithTheServiceUpStoppedAndSilent)
{
    startServer();
    CSVGContext::openSettings()->setValue(QLatin1String(Tools::LookupUrlKey), serverRoot());
    Tools tools(nullptr, 1500);
    EXPECT_EQ(tools.getHostIP(), QStringLiteral("127.0.0.1"));

    m_server->stop();
    // A failure comes back as text starting with "Error: ", so callers have to tell it from an
    // address by that prefix. Here the connection fails because the server has stopped.
    EXPECT_TRUE(tools.getHostIP().startsWith(QStringLiteral("Error: ")));

    // Accepts and never answers: the time-out ends the wait.
    QTcpServer silent;
    // No port is given, so the system picks a free one, and serverPort() supplies it for the
    // address below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    CSVGContext::openSettings()->setValue(QLatin1String(Tools::LookupUrlKey),
                                          QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(tools.getHostIP().startsWith(QStringLiteral("Error: ")));
    // The limit is 1500 ms; the bound of 10 seconds leaves room for a slow machine and still shows
    // that the call does not wait for ever.
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace
