/*
 * Starts the back end: it reads the options, opens and seeds the database, sets up the server and
 * serves until stopped. Each step reports its own failure and ends the program, so later steps can
 * count on the earlier ones. Generated passwords and the first client token go to standard output
 * when they are made, and errors go to standard error.
 */
#include "servers/backend/BackendServer.h"
#include "servers/common/LoopbackServe.h"
#include "servers/backend/BackendStore.h"
#include "servers/backend/DemoAccount.h"
#include "servers/backend/StaffStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Returns 2 for an option value that is refused and 1 when the database, the log or the port
// cannot be opened. The database is opened and seeded before some options are checked, so a start
// that ends with 2 may already have changed it.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dravo-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in back end of Dravo on loopback"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption databaseOption(QStringLiteral("db"), QStringLiteral("SQLite database file."),
                                            QStringLiteral("path"), QStringLiteral("dravo-backend.sqlite"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Request log file (default: standard error)."),
                                       QStringLiteral("path"));
    const QCommandLineOption releaseOption(QStringLiteral("release"),
                                           QStringLiteral("Offer an update: the latest version and its download address."),
                                           QStringLiteral("version=url"));
    const QCommandLineOption libraryOption(QStringLiteral("library"),
                                           QStringLiteral("Folder of the seed script's templates, loaded into an empty library."),
                                           QStringLiteral("folder"));
    const QCommandLineOption viewsOption(QStringLiteral("daily-views"), QStringLiteral("Templates a user may open a day."),
                                         QStringLiteral("count"), QStringLiteral("50"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Test switch: hold back replies of a path (and body text)."),
                                         QStringLiteral("path[:text]=ms"));
    parser.addOptions({portOption, databaseOption, logOption, releaseOption, libraryOption, viewsOption, delayOption});
    const QCommandLineOption storageOption(QStringLiteral("object-storage"),
                                           QStringLiteral("Address of the object storage whose uploads this server signs."),
                                           QStringLiteral("url"));
    const QCommandLineOption storageKeysOption(QStringLiteral("object-storage-credentials"),
                                               QStringLiteral("The storage's key pair file (written by the storage)."),
                                               QStringLiteral("path"));
    const QCommandLineOption lifetimeOption(QStringLiteral("policy-lifetime"),
                                            QStringLiteral("Seconds an upload policy stays valid."), QStringLiteral("s"),
                                            QStringLiteral("900"));
    parser.addOptions({storageOption, storageKeysOption, lifetimeOption});
    const QCommandLineOption demoAreaOption(QStringLiteral("demo-storage-area"),
                                            QStringLiteral("Storage area (1 to 5) of the demo account's designs."),
                                            QStringLiteral("area"));
    const QCommandLineOption demoMachineOption(
        QStringLiteral("demo-machine"),
        QStringLiteral("JSON file of a machine record the demo account gets (once: matched by name)."),
        QStringLiteral("path"));
    parser.addOptions({demoAreaOption, demoMachineOption});
    // All options must be added by now: process() ends the program itself on an unknown option or
    // a request for help.
    parser.process(app);

    bool portOk = false;
    // The flag tells a real 0, which asks for any free port, from text that is not a number and
    // would also give 0.
    const int port = parser.value(portOption).toInt(&portOk);
    if (!portOk || port < 0 || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    // Declared before the server, so it is destroyed after it.
    BackendStore store;
    if (!store.open(parser.value(databaseOption))) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(parser.value(databaseOption)), qPrintable(store.errorText()));
        return 1;
    }
    const QString demoPassword = store.seed(214);
    if (!demoPassword.isEmpty())
        std::printf("demo account: demo password: %s (shown once)\n", qPrintable(demoPassword));
    // Comes before the auditor is added further down, because seed() does nothing once the staff
    // table has a row. On later starts it returns an empty text and nothing is printed.
    const QString staffPassword = StaffStore(store.database()).seed();
    if (!staffPassword.isEmpty())
        std::printf("staff account: staff password: %s (shown once)\n", qPrintable(staffPassword));

    // Without the option the account's area is left as it is. Text that is not a number arrives as
    // 0, outside the 1 to 5 that the option's help names.
    if (parser.isSet(demoAreaOption) && !DemoAccount::setStorageArea(store, parser.value(demoAreaOption).toInt())) {
        std::fprintf(stderr, "invalid storage area: %s\n", qPrintable(parser.value(demoAreaOption)));
        return 2;
    }
    // Like the storage area, this needs the demo account, so it follows store.seed().
    if (parser.isSet(demoMachineOption)) {
        QString error;
        if (!DemoAccount::addMachine(store, parser.value(demoMachineOption), &error)) {
            std::fprintf(stderr, "invalid demo machine: %s\n", qPrintable(error));
            return 2;
        }
    }

    if (parser.isSet(releaseOption)) {
        const QString release = parser.value(releaseOption);
        const int split = release.indexOf(QLatin1Char('='));
        // Splits at the first "=", so the address may hold more of them: "1.2=u?a=b" has it at 3
        // and gives "1.2" and "u?a=b". A missing "=" (-1) and an empty version (0) are both
        // refused.
        if (split <= 0 || !store.setLatestRelease(214, release.left(split), release.mid(split + 1))) {
            std::fprintf(stderr, "invalid release: %s\n", qPrintable(release));
            return 2;
        }
    }

    // seedMember() returns an empty text when the account exists, so a restart neither changes its
    // password nor prints one.
    const QString auditorPassword = StaffStore(store.database()).seedMember(QStringLiteral("auditor"), QStringLiteral("tdsj,tdsh"));
    if (!auditorPassword.isEmpty())
        std::printf("staff account: auditor password: %s (shown once)\n", qPrintable(auditorPassword));

    LibraryOptions library;
    library.seedFolder = parser.value(libraryOption);
    library.dailyViews = parser.value(viewsOption).toInt();
    // values() returns each use of the option, so several delays can be given in one command line.
    for (const QString &delay : parser.values(delayOption)) {
        if (!library.addDelay(delay)) {
            std::fprintf(stderr, "invalid delay: %s\n", qPrintable(delay));
            return 2;
        }
    }

    // Without the option this is standard error. A file that cannot be opened has been reported by
    // openRequestLog() already, hence the bare return.
    std::FILE *log = LoopbackServe::openRequestLog(parser.value(logOption));
    if (!log)
        return 1;

    BackendServer server(store, log, library);
    // Printed ahead of the storage options, whose errors end the program: the token table keeps a
    // digest, so a token not shown now could not be shown on the next start.
    if (!server.firstClientToken().isEmpty())
        std::printf("storage client token: %s (shown once)\n", qPrintable(server.firstClientToken()));
    if (parser.isSet(storageOption)) {
        ObjectStorageLink link;
        // Taken as typed. ObjectStorageLink puts its own "/" between this address and the bucket,
        // so it should come without one at the end.
        link.url = parser.value(storageOption);
        link.policyLifetime = parser.value(lifetimeOption).toInt();
        // load() fails unless the file holds both an id and a secret, so a link that gets past
        // this satisfies isSet(). A lifetime that is not a number has become 0 and is refused with
        // the negative ones.
        if (!PostPolicy::load(parser.value(storageKeysOption), &link.credentials) || link.policyLifetime <= 0
            || !(link.url.startsWith(QLatin1String("http://")) || link.url.startsWith(QLatin1String("https://")))) {
            std::fprintf(stderr, "invalid object storage address, key pair file or policy lifetime\n");
            return 2;
        }
        server.setObjectStorage(link);
    }
    // Blocks until a signal stops the server or listening fails. serve() closes the log file once
    // listening has ended, so it must not be closed again here.
    return LoopbackServe::serve(server, port, "/api/", log);
}
