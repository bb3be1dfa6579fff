/*
 * Runs job commands against the nesting service and turns the replies into ids, texts and job
 * records. setServer() connects and logs in; after that a command builds its parameter text and
 * hands it to call(), which opens a connection, sends, disconnects and deals with failure. The
 * command then unwraps the reply, and an empty result stands for failure. parseJobList() does no
 * network work and only converts job list text into records.
 */
#include "nesting/online/InternetNester.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <exception>

#include "nesting/online/NestingProtocol.h"

namespace {

bool onGuiThread()
{
    // Without an application object there is no GUI thread to compare with, and the answer is
    // false.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString numberText(const WireJsonValue &value)
{
    // A missing or non-numeric member reads as "0". Six significant digits are kept, so 87.654321
    // becomes "87.6543".
    return QString::number(value.isDouble() ? value.toDouble() : 0.0, 'g', 6);
}

} // namespace

InternetNester::InternetNester(QWidget *parent, const Options &options) : OnlineNester(parent, options) {}

QByteArray InternetNester::quoted(const QString &text)
{
    // The text is written as a one-element array and the two brackets are cut off, which leaves a
    // quoted string with its escapes done by the JSON writer.
    const QByteArray array = WireJsonDocument(WireJsonArray{text}).toJson(WireJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray InternetNester::login(const QString &user, const QString &password, const QString &domain)
{
    // Stored before the log-in, so the name is kept even when that fails.
    m_userName = user;
    return AbstractService::login(user, password, domain);
}

QByteArray InternetNester::setServer(const QString &domain, const QString &user, const QString &password,
                                     const QString &server)
{
    if (server.isEmpty())
        return QByteArrayLiteral("Server cannot be empty!");
    QByteArray host, port;
    // Only text with exactly one colon, such as "nest:8000", is taken apart. In other cases, or
    // when one side is empty, connect() gets two empty arguments.
    const QStringList parts = server.split(QLatin1Char(':'));
    if (parts.size() == 2) {
        host = parts.first().toLatin1();
        port = parts.last().toLatin1();
    }
    QByteArray result;
    try {
        result = (!host.isEmpty() && !port.isEmpty()) ? connect(host, port) : connect(QByteArray(), QByteArray());
    } catch (const std::exception &e) {
        result = QByteArray(nestingprotocol::kErrorMarker) + e.what();
    }
    // An empty result means the connection stands. The log-in reply is not passed on, so the
    // return value tells of the connection only; token() and lastErr() are the places to look for
    // the log-in.
    if (result.isEmpty())
        login(user, password, domain);
    return result;
}

InternetNester::CallResult InternetNester::call(const QByteArray &scheme, const QByteArray &command,
                                                const QByteArray &params)
{
    CallResult r;
    try {
        // connect() answers with an empty array on success and an error text otherwise, and each
        // command opens its own connection this way.
        r.success = connect(host(), port()).isEmpty();
        if (r.success) {
            r.reply = buildRequestUrl(scheme, command, params);
            // The marker counts wherever it stands in the reply, not only at the start.
            r.success = !r.reply.contains(nestingprotocol::kErrorMarker);
        }
    } catch (const std::exception &e) {
        // A bad endpoint or a failed send is a failed command, not an escape from it.
        r.success = false;
        r.reply = QByteArray(nestingprotocol::kErrorMarker) + "call: " + e.what();
    } catch (...) {
        r.success = false;
        r.reply.clear();
    }
    // Both handlers fall through to here, so the connection is closed after success, failure and
    // exceptions alike.
    disconnectService();
    if (!r.success) {
        // reportError() is kept to the GUI thread; on a worker thread the failure only goes to the
        // debug log, cut to 200 bytes.
        if (onGuiThread())
            reportError(r.reply);
        else
            qDebug() << "nesting" << command << "failed:" << r.reply.left(200);
        // Commands that look only at the reply rely on this: a failed call reaches them as empty
        // text, never as an error message to be parsed.
        r.reply.clear();
    }
    return r;
}

QByteArray InternetNester::create(const QString &jobName, const QByteArray &markerData, int jobTime)
{
    if (token().isEmpty() || jobName.isEmpty() || markerData.isEmpty())
        return QByteArray();
    // The parameter text is looser than JSON, with bare names and a comma before the closing
    // brace, so it is put together by hand and only the strings pass through quoted(). A job "a"
    // with data "b" and time 5 gives {job_name: "a", marker_data: "b", job_time:5, }.
    const QByteArray params = "{job_name: " + quoted(jobName) + ", marker_data: "
        + quoted(QString::fromUtf8(markerData)) + ", job_time:" + QByteArray::number(jobTime) + ", }";
    const QByteArray reply = call(nestingprotocol::kScheme, "nesting/create", params).reply;
    QByteArray id;
    return textResult(reply, id) ? id : QByteArray();
}

QByteArray InternetNester::list(const QString &userName)
{
    if (token().isEmpty())
        return QByteArray();
    const QByteArray reply =
        call(nestingprotocol::kScheme, "nesting/list", "{user_name: " + quoted(userName) + ", }").reply;
    if (!reply.startsWith(nestingprotocol::kSessionPrefix))
        return QByteArray();
    return reply.mid(8);
}

QByteArray InternetNester::pickupCommand(const QByteArray &command, const QString &jobId)
{
    if (token().isEmpty())
        return QByteArray();
    const QByteArray reply = call(nestingprotocol::kScheme, command, "{jobid: " + quoted(jobId) + ", }").reply;
    QByteArray text;
    if (!textResult(reply, text))
        return QByteArray();
    // These are escapes spelled out as backslash and letter. The longer pair must go first:
    // replacing \n alone would leave the \r before it standing in the text as two characters. Both
    // forms end up as a real CR LF.
    text.replace("\\r\\n", "\r\n");
    text.replace("\\n", "\r\n");
    return text;
}

QByteArray InternetNester::pickup(const QString &jobId)
{
    return pickupCommand("nesting/pickup", jobId);
}

QByteArray InternetNester::pickupex(const QString &jobId)
{
    return pickupCommand("nesting/pickupex", jobId);
}

QByteArray InternetNester::move(const QString &jobId, int step)
{
    if (token().isEmpty())
        return QByteArray();
    // The reply is returned as received, with its prefix, unlike the pickup commands, which unwrap
    // it.
    return call(nestingprotocol::kScheme, "nesting/move",
                "{move_step: " + QByteArray::number(step) + ", jobid: " + quoted(jobId) + ", }")
        .reply;
}

QByteArray InternetNester::cancel(const QString &jobId)
{
    return call(nestingprotocol::kScheme, "nesting/cancel", "{jobid: " + quoted(jobId) + ", }").reply;
}

QList<OnlineNesterJob> InternetNester::parseJobList(const QByteArray &text)
{
    QList<OnlineNesterJob> jobs;
    if (text.isEmpty())
        return jobs;
    WireJsonParseError error;
    const WireJsonDocument document = WireJsonDocument::fromJson(text, &error);
    // Text that does not parse gives an empty list, the same as no jobs; only the debug log tells
    // the two apart.
    if (error.error != WireJsonParseError::NoError) {
        qDebug() << "parse job list json document error:" << error.error << error.offset;
        return jobs;
    }
    // A single job may come as a bare object instead of an array of one, and both forms end up as
    // a list.
    if (document.isArray()) {
        for (const WireJsonValue &value : document.array())
            jobs.append(parseJob(value.toObject()));
    } else if (document.isObject()) {
        jobs.append(parseJob(document.object()));
    }
    return jobs;
}

OnlineNesterJob InternetNester::parseJob(const WireJsonObject &object)
{
    OnlineNesterJob job;
    job.efficient = numberText(object.value(QStringLiteral("efficient")));
    job.completePercent = numberText(object.value(QStringLiteral("complete_percent")));
    job.position = numberText(object.value(QStringLiteral("position")));
    job.estimatedStart = object.value(QStringLiteral("estimated_start")).toString();
    job.jobId = object.value(QStringLiteral("job_id")).toString();
    job.errorMsg = object.value(QStringLiteral("error_msg")).toString();
    const WireJsonValue code = object.value(QStringLiteral("error_code"));
    if (code.isDouble()) {
        const double d = code.toDouble();
        // Only whole numbers are taken: 3.0 sets the code to 3, while 3.5 leaves errorCode
        // untouched.
        if (d == static_cast<double>(static_cast<qint64>(d)) && d >= INT_MIN && d <= INT_MAX)
            job.errorCode = static_cast<int>(d);
    }
    const QString name = object.value(QStringLiteral("job_name")).toString();
    if (!name.isEmpty()) {
        // The name is the encoded part, optionally followed by a colon and the owner. URL-safe
        // Base64 contains no colon, so the split cannot cut into it: YWI6OmNk:bob gives owner bob
        // and, once decoded, "ab::cd".
        const QStringList parts = name.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        job.encodedName = parts.at(0);
        // Reads encodedName, so that field has to be filled before this call.
        decodeJobName(job);
        if (parts.size() > 1)
            job.owner = parts.at(1);
    }
    if (object.contains(QStringLiteral("job_data")))
        job.jobData = QByteArray::fromBase64(object.value(QStringLiteral("job_data")).toString().toLatin1(),
                                             QByteArray::Base64UrlEncoding);
    return job;
}

void InternetNester::decodeJobName(OnlineNesterJob &job)
{
    const QString decoded =
        QString::fromUtf8(QByteArray::fromBase64(job.encodedName.toLatin1(), QByteArray::Base64UrlEncoding));
    const QStringList parts = decoded.split(QStringLiteral("::"), Qt::KeepEmptyParts);
    // "ab::cd" gives title ab and subtitle cd, and anything after a second separator is ignored.
    // Without a separator, the whole text serves as both title and subtitle.
    if (parts.size() >= 2) {
        job.title = parts.at(0);
        job.subtitle = parts.at(1);
    } else if (parts.size() == 1) {
        job.title = job.subtitle = parts.at(0);
    }
}
