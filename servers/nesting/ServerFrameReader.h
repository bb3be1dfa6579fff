#pragma once

#include <QByteArray>
#include <QString>

// Splits the bytes of one connection into length-prefixed frames. The
// announced length is checked against the cap before anything is kept for
// it, and the buffer holds no more than one frame's bytes.
class ServerFrameReader
{
public:
    enum Status { NeedMore, Frame, Error };

    explicit ServerFrameReader(quint32 maxFrame) : m_maxFrame(maxFrame) {}

    // How many bytes the reader takes now (the rest of the current header or body).
    qint64 wanted() const;
    // The length the current frame's header announces; -1 before the header is whole.
    qint64 announced() const;
    void append(const QByteArray &bytes);
    // The next frame's body, or the reason the stream is not the protocol.
    Status next(QByteArray &frame, QString &error);

private:
    quint32 m_maxFrame;
    QByteArray m_buffer;
};
