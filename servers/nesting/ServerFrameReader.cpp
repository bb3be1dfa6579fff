/*
 * Cuts a byte stream into frames made of a four-byte big-endian length and a body. The caller is
 * meant to append up to wanted() bytes and then call next(), which hands out a body once it is
 * whole and leaves an unfinished one buffered.
 */
#include "servers/nesting/ServerFrameReader.h"

namespace {
quint32 headerLength(const QByteArray &b)
{
    // Bytes 00 00 01 02 give 258. The uchar casts keep bytes from 0x80 up from being
    // sign-extended.
    return (quint32(uchar(b[0])) << 24) | (quint32(uchar(b[1])) << 16) | (quint32(uchar(b[2])) << 8) | uchar(b[3]);
}
} // namespace

qint64 ServerFrameReader::wanted() const
{
    if (m_buffer.size() < 4)
        return 4 - m_buffer.size();
    const quint32 length = headerLength(m_buffer);
    // Asks for no body, as next() reports this header as an error.
    if (length > m_maxFrame)
        return 0;
    return qint64(length) + 4 - m_buffer.size();
}

qint64 ServerFrameReader::announced() const
{
    return m_buffer.size() < 4 ? -1 : qint64(headerLength(m_buffer));
}

void ServerFrameReader::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

ServerFrameReader::Status ServerFrameReader::next(QByteArray &frame, QString &error)
{
    if (m_buffer.size() < 4)
        return NeedMore;
    const quint32 length = headerLength(m_buffer);
    if (length > m_maxFrame) {
        error = QStringLiteral("a frame of %1 bytes exceeds the limit of %2").arg(length).arg(m_maxFrame);
        return Error;
    }
    // Subtracting from the size avoids an overflow in length + 4; at least four bytes are present
    // here.
    if (quint32(m_buffer.size()) - 4 < length)
        return NeedMore;
    frame = m_buffer.mid(4, int(length));
    m_buffer.remove(0, int(length) + 4);
    return Frame;
}
