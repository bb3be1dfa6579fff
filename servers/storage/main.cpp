/*
 * Starts the storage server from the command line: it reads the options, opens the object folder,
 * loads the key pair, opens the request log and hands the server to LoopbackServe. A step that
 * fails ends the program before the server exists, with 2 for a bad number and 1 for a folder, key
 * pair or log that cannot be had.
 */
#include "servers/storage/StorageServer.h"
#include "servers/common/LoopbackServe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dravo-storage"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in object storage of Dravo on loopback"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8766"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the objects and their index."),
                                        QStringLiteral("folder"), QStringLiteral("dravo-storage"));
    const QCommandLineOption credentialsOption(
        QStringLiteral("credentials"),
        QStringLiteral("File of the account's key pair, made at the first start; the back end signs with it."),
        QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Request log file (default: standard error)."),
                                       QStringLiteral("path"));
    const QCommandLineOption failEveryOption(QStringLiteral("fail-every"),
                                             QStringLiteral("Test switch: every n-th upload fails."), QStringLiteral("n"));
    const QCommandLineOption dropOption(QStringLiteral("drop"),
                                        QStringLiteral("Test switch: the failing uploads lose their connection instead of a 500."));
    const QCommandLineOption failKeyOption(QStringLiteral("fail-key"),
                                           QStringLiteral("Test switch: uploads of this key always answer 500."),
                                           QStringLiteral("key"));
    const QCommandLineOption silentOption(QStringLiteral("silent"), QStringLiteral("Test switch: uploads are never answered."));
    parser.addOptions({portOption, dataOption, credentialsOption, logOption, failEveryOption, dropOption, failKeyOption,
                       silentOption});
    // Ends the program itself on --help or an unknown option, so the code below meets only known
    // ones.
    parser.process(app);

    bool portOk = false;
    // Text that is no number gives 0, which is also the valid "any free port"; only portOk tells
    // the two apart.
    const int port = parser.value(portOption).toInt(&portOk);
    StorageFaults faults;
    bool everyOk = true;
    // Without the option its value is empty text, which would fail to parse, so the default of 0
    // stays untouched.
    if (parser.isSet(failEveryOption))
        faults.failEvery = parser.value(failEveryOption).toInt(&everyOk);
    // Zero passes for both numbers, as it means any free port and no counted failures; -1 and port
    // 65536 are refused.
    if (!portOk || port < 0 || port > 65535 || !everyOk || faults.failEvery < 0) {
        std::fprintf(stderr, "invalid port or count\n");
        return 2;
    }
    // Changes only how the counted failures look, so it does nothing without --fail-every.
    faults.drop = parser.isSet(dropOption);
    // Empty when not given, which turns this fault off.
    faults.failKey = parser.value(failKeyOption);
    faults.silent = parser.isSet(silentOption);

    const QString data = parser.value(dataOption);
    // Declared before the server, which keeps a reference to it, and so destroyed after it.
    ObjectStore objects;
    if (!objects.open(data)) {
        std::fprintf(stderr, "cannot open the storage folder %s\n", qPrintable(data));
        return 1;
    }
    // By default the key pair lies beside the index, in the folder that open() has just made sure
    // of.
    const QString credentialsPath = parser.isSet(credentialsOption) ? parser.value(credentialsOption)
                                                                    : QDir(data).filePath(QStringLiteral("credentials"));
    PostPolicy::Credentials credentials;
    if (!PostPolicy::loadOrCreate(credentialsPath, &credentials)) {
        std::fprintf(stderr, "cannot read or make the key pair %s\n", qPrintable(credentialsPath));
        return 1;
    }

    std::FILE *log = LoopbackServe::openRequestLog(parser.value(logOption));
    if (!log)
        return 1;

    StorageServer server(objects, credentials, faults, log);
    // The exit code is whatever serve() returns.
    return LoopbackServe::serve(server, port, "/", log);
}
