/*
 * Serves one nesting client over a TCP socket. onReadyRead() feeds the socket's bytes to m_reader
 * and passes each whole frame to handleFrame(), which deciphers it once a session key is agreed,
 * keeps or joins the pieces of a long request, and replies through setupReply() or the service.
 * The frame budget is shared through a pointer in the limits; m_reserved is this connection's part
 * and has to go back exactly once, after the frame or in the destructor.
 */
#include "servers/nesting/NestingConnection.h"

#include "nesting/online/NestingWire.h"
#include "nesting/online/BigUnsignedInABase.h"
#include "nesting/online/BlowfishCtr.h"
#include "nesting/online/NestingProtocol.h"
#include "servers/nesting/NestingService.h"

#include <QDateTime>
#include <QRandomGenerator>

NestingConnection::NestingConnection(QTcpSocket *socket, NestingService *service, const Limits &limits,
                                     QObject *parent)
    : QObject(parent), m_socket(socket), m_service(service), m_limits(limits), m_reader(limits.maxFrame),
      m_lastActivity(QDateTime::currentMSecsSinceEpoch())
{
    // As a child the socket is deleted together with the connection.
    socket->setParent(this);
    // The socket holds no more than this unread; the reader takes a frame's bytes as it can.
    socket->setReadBufferSize(1 << 20);
    m_idle.setSingleShot(true);
    m_idle.setInterval(limits.idleMs);
    // The time-out only disconnects; the handler of disconnected below then announces the end and
    // deletes the object.
    connect(&m_idle, &QTimer::timeout, m_socket, &QTcpSocket::disconnectFromHost);
    connect(m_socket, &QTcpSocket::readyRead, this, &NestingConnection::onReadyRead);
    // Deletion is deferred because the signal can come from inside one of this object's own
    // methods, for instance through abort() in evict().
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        emit closed();
        deleteLater();
    });
    m_idle.start();
    send(NestingService::textReply("dravo nesting service"), false);
}

NestingConnection::~NestingConnection()
{
    // Gives back what a half-read frame still holds; otherwise the budget would shrink with each
    // broken connection.
    if (m_limits.budget)
        m_limits.budget->used -= m_reserved;
}

void NestingConnection::evict()
{
    // abort() closes at once and drops unsent bytes, unlike the orderly close in closeWith().
    m_socket->abort();
}

void NestingConnection::send(const QByteArray &reply, bool encipher)
{
    m_socket->write(NestingWire::frame(reply, m_sessionKey, encipher && !m_sessionKey.isEmpty()));
}

void NestingConnection::closeWith(const QByteArray &reply)
{
    send(reply);
    // Qt closes the socket after the pending bytes are written, so the reply still goes out.
    m_socket->disconnectFromHost();
}

// The time-out restarts per whole frame, not per byte: a client that
// trickles a byte now and then cannot hold the connection for ever.
void NestingConnection::onReadyRead()
{
    for (;;) {
        const qint64 announced = m_reader.announced();
        // Reserved once per frame, as soon as its length is known; m_reserved == 0 marks a frame
        // not yet counted. With a limit of 100 and 80 in use, a frame of 20 is accepted and one of
        // 30 gets "busy".
        if (m_limits.budget && m_reserved == 0 && announced > 0 && announced <= qint64(m_limits.maxFrame)) {
            if (m_limits.budget->used + announced > m_limits.budget->limit) {
                closeWith(NestingService::error("busy", QStringLiteral("the server is busy, please try again")));
                return;
            }
            m_limits.budget->used += announced;
            m_reserved = announced;
        }
        const qint64 wanted = m_reader.wanted();
        if (wanted > 0) {
            // Takes at most 1 MiB per pass and returns when the socket is empty; the next
            // readyRead goes on with the same frame.
            const QByteArray bytes = m_socket->read(std::min<qint64>(wanted, 1 << 20));
            if (bytes.isEmpty())
                return;
            m_reader.append(bytes);
        }
        QByteArray body;
        QString error;
        const ServerFrameReader::Status status = m_reader.next(body, error);
        if (status == ServerFrameReader::Error) {
            closeWith(NestingService::error("frame", error));
            return;
        }
        if (status == ServerFrameReader::Frame) {
            m_idle.start();
            m_lastActivity = QDateTime::currentMSecsSinceEpoch();
            handleFrame(body);
            // Given back after handleFrame(), since the body is in memory until then. m_reserved
            // must be cleared with it, or the destructor would return the same bytes again and the
            // next frame would go uncounted.
            if (m_limits.budget)
                m_limits.budget->used -= m_reserved;
            m_reserved = 0;
            // handleFrame() may have closed the connection; frames still buffered are then left
            // unanswered.
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }
}

void NestingConnection::handleFrame(const QByteArray &frameBody)
{
    QByteArray body = frameBody;
    if (!m_sessionKey.isEmpty() && !body.isEmpty()) {
        const QByteArray plain = BlowfishCtr::crypt(body, m_sessionKey);
        // qCompress puts the unpacked size in front as four big-endian bytes: 00 00 01 00 means
        // 256. A size above maxFrame is refused before unpacking, and data too short for the four
        // bytes counts as the largest size.
        const quint32 announced = plain.size() < 4 ? 0xffffffffu
            : (quint32(uchar(plain[0])) << 24) | (quint32(uchar(plain[1])) << 16) | (quint32(uchar(plain[2])) << 8)
                | uchar(plain[3]);
        body = announced <= m_limits.maxFrame ? qUncompress(plain) : QByteArray();
        if (body.isEmpty()) {
            closeWith(NestingService::error("frame", QStringLiteral("a frame does not decipher")));
            return;
        }
    }
    if (body.startsWith(nestingprotocol::kContinuePrefix)) {
        // Pieces come from the end of the request towards its start.
        const QByteArray piece = body.mid(int(qstrlen(nestingprotocol::kContinuePrefix)));
        // Each piece's size is kept too: a stream of one-byte pieces counts at five bytes each.
        const quint64 held = quint64(m_pending.size()) + sizeof(int) * quint64(m_pieceSizes.size() + 1);
        if (held + quint64(piece.size()) > m_limits.maxFrame) {
            closeWith(NestingService::error("frame", QStringLiteral("the request exceeds the limit")));
            return;
        }
        // Appended in the order they come and put in place once: prepending
        // each piece would copy the whole request again every time.
        m_pending.append(piece);
        m_pieceSizes.push_back(piece.size());
        send(nestingprotocol::kSessionPrefix);
        return;
    }
    QByteArray request;
    request.reserve(body.size() + m_pending.size());
    // The frame without the prefix is the start of the request and comes last. If "C", "B" and
    // then "A" arrive, m_pending is "CB" and the loop walks it backwards to build "ABC".
    request += body;
    int end = m_pending.size();
    for (auto size = m_pieceSizes.crbegin(); size != m_pieceSizes.crend(); ++size) {
        end -= *size;
        request.append(m_pending.constData() + end, *size);
    }
    m_pending.clear();
    m_pieceSizes.clear();
    if (request.startsWith("_ssn:///setup?")) {
        // By now the session key is set, yet the reply goes out in the clear: the client needs the
        // value in it to work out the key.
        const QByteArray reply = setupReply(request);
        send(reply, false);
        return;
    }
    send(m_service->handle(request));
}

QByteArray NestingConnection::setupReply(const QByteArray &request)
{
    const int start = request.indexOf(nestingprotocol::kSetupRequestPrefix);
    const int from = start < 0 ? -1 : start + int(qstrlen(nestingprotocol::kSetupRequestPrefix));
    // The public value runs from the prefix to the next comma. A missing prefix, a missing comma
    // and an empty value all end in the error below.
    const int end = from < 0 ? -1 : request.indexOf(',', from);
    if (end <= from)
        return NestingService::error("setup", QStringLiteral("no public value"));
    try {
        const BigUnsigned modulus = parseBigUnsigned(nestingprotocol::kModulus);
        const BigUnsigned theirs = parseBigUnsigned(request.mid(from, end - from).toStdString());
        // 0 and 1 are refused because their powers stay 0 and 1 whatever the secret is.
        if (theirs < BigUnsigned(2) || !(theirs < modulus))
            return NestingService::error("setup", QStringLiteral("invalid public value"));
        const BigUnsigned secret(QRandomGenerator::system()->generate64());
        const BigUnsigned ours =
            powerModulo(BigInteger(parseBigUnsigned(nestingprotocol::kGenerator)), secret, modulus);
        // Diffie-Hellman: both sides reach the same number. With modulus 23, generator 5 and
        // secret 6 the client gets 8; its own 19 gives 19^6 mod 23 = 2 here, and its secret 15
        // gives 8^15 mod 23 = 2 there.
        const BigUnsigned shared = powerModulo(BigInteger(theirs), secret, modulus);
        m_sessionKey = NestingWire::sessionKeyFromShared(QByteArray::fromStdString(formatBigUnsigned(shared)));
        return QByteArray(nestingprotocol::kSessionPrefix) + nestingprotocol::kSetupReplyMarker
            + QByteArray::fromStdString(formatBigUnsigned(ours)) + ", }";
    } catch (const std::exception &e) {
        return NestingService::error("setup", QString::fromUtf8(e.what()));
    }
}
