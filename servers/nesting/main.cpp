// The stand-in online nesting server: loopback only, SQLite storage, jobs
// nested by the placement engine.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTextStream>

#include "nesting/online/NestingProtocol.h"
#include "servers/nesting/NestingJobQueue.h"
#include "servers/nesting/NestingServer.h"
#include "servers/nesting/NestingService.h"
#include "servers/nesting/NestingStore.h"

// Builds the server from the store upwards and runs it until the event loop ends. The locals are
// destroyed in reverse order, so the store and the queue outlive the objects that hold pointers to
// them; keep the declarations in this order. Failures go to stderr with exit code 1, while stdout
// carries only name=value lines.
int main(int argc, char **argv)
{
    // Drawings are read with the program's document model, which needs a GUI
    // application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this line, because the application object loads
    // its platform plugin when it is constructed.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port on 127.0.0.1 (0: any free one)."),
                            QStringLiteral("port"), QString::number(nestingprotocol::kDefaultPort));
    QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite file."), QStringLiteral("path"),
                          QStringLiteral("dravo-nesting.sqlite"));
    QCommandLineOption maxFrame(QStringLiteral("max-frame"), QStringLiteral("Largest frame or request in bytes."),
                                QStringLiteral("bytes"), QString::number(nestingprotocol::kDefaultMaxFrame));
    QCommandLineOption jobs(QStringLiteral("jobs"), QStringLiteral("Jobs nested at once."), QStringLiteral("n"),
                            QStringLiteral("2"));
    QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("Seconds a client has for each whole frame."),
                            QStringLiteral("seconds"), QStringLiteral("30"));
    parser.addOptions({port, db, maxFrame, jobs, idle});
    parser.process(app);

    QTextStream out(stdout);
    NestingStore store;
    QString error;
    // Comes before any other use of the store, whose queries look up the connection that open()
    // names.
    if (!store.open(parser.value(db), &error)) {
        QTextStream(stderr) << "cannot open " << parser.value(db) << ": " << error << "\n";
        return 1;
    }
    QString password;
    const QString account = store.ensureAccount(&password);

    NestingJobQueue queue(&store, parser.value(jobs).toInt());
    NestingService service(&store, &queue);
    // The idle option is in seconds and the limit in milliseconds: 30 becomes 30000.
    const NestingConnection::Limits limits{parser.value(maxFrame).toUInt(), parser.value(idle).toInt() * 1000};
    // Of these 64 places one host may hold 16. Clients that connect from loopback addresses all
    // count as one host, so they share those 16.
    NestingServer server(&service, limits, 64);
    if (!server.listen(QHostAddress::LocalHost, static_cast<quint16>(parser.value(port).toUInt()))) {
        QTextStream(stderr) << "cannot listen: " << server.errorString() << "\n";
        return 1;
    }
    // Prints the port actually bound, which differs from the option when that is 0.
    out << "NestingServer=127.0.0.1:" << server.serverPort() << "\n";
    // The password is shown at the first start only; the store keeps its hash.
    if (!account.isEmpty())
        out << "NestingAccount=" << account << ":" << password << "\n";
    // The stream buffers its text, so without the flush a program waiting for these lines might
    // not see them while the event loop runs.
    out.flush();
    return app.exec();
}
