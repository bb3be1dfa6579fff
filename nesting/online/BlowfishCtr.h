#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

// Blowfish driven in a counter mode of its own: every apply() starts the
// keystream afresh from block counter 0 (little-endian), so enciphering and
// deciphering are one operation. There is no nonce: two messages under one
// key share their keystream, so this hides text from a casual look but is
// not a confidential channel.
class BlowfishCtr
{
public:
    explicit BlowfishCtr(const QByteArray &key);
    ~BlowfishCtr();
    BlowfishCtr(const BlowfishCtr &) = delete;
    BlowfishCtr &operator=(const BlowfishCtr &) = delete;

    // Keys under 8 bytes are padded with zero bytes, over 56 cut to 56.
    void setKey(const QByteArray &key);
    // Exactly 8 bytes in, 8 out; any other length gives an empty result.
    QByteArray encipherBlock(const QByteArray &block) const;
    void nextBlock();
    QByteArray apply(const QByteArray &data);
    QByteArray encrypt(const QByteArray &data) { return apply(data); }
    QByteArray decrypt(const QByteArray &data) { return apply(data); }

    static QByteArray crypt(const QByteArray &data, const QByteArray &key);
    // The key bytes the schedule works on.
    static QByteArray normalisedKey(const QByteArray &key);

private:
    struct Cipher;
    std::unique_ptr<Cipher> m_cipher;
    std::uint64_t m_counter = 0;
    std::uint64_t m_position = 0;
    QByteArray m_keystream;
};
