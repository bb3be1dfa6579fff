/*
 * Turns OpenSSL's Blowfish block cipher into a keystream that is XORed over data. setKey()
 * schedules the normalised key, nextBlock() enciphers the counter into 8 keystream bytes, and
 * apply() uses them up one by one. Counter, position, keystream and OpenSSL context belong to the
 * object, so one object must not serve two threads at once.
 */
#include "nesting/online/BlowfishCtr.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <mutex>
#include <stdexcept>

namespace {

// Blowfish lives in OpenSSL's legacy provider. It is loaded into a library
// context of our own so that the rest of the process keeps OpenSSL's
// default configuration.
struct BlowfishLibrary
{
    OSSL_LIB_CTX *context = nullptr;
    EVP_CIPHER *cipher = nullptr;

    BlowfishLibrary()
    {
        context = OSSL_LIB_CTX_new();
        if (context) {
            OSSL_PROVIDER_load(context, "legacy");
            // Once a provider is loaded explicitly, OpenSSL no longer falls back to the default
            // one by itself, so it is named here as well.
            OSSL_PROVIDER_load(context, "default");
            cipher = EVP_CIPHER_fetch(context, "BF-ECB", nullptr);
        }
    }
};

const EVP_CIPHER *blowfishEcb()
{
    // The initialiser runs once even with several threads arriving together. A failed fetch is not
    // tried again: later calls find the null cipher and throw.
    static BlowfishLibrary *library = new BlowfishLibrary; // lives as long as the process
    if (!library->cipher)
        throw std::runtime_error("Blowfish is not available from OpenSSL's legacy provider");
    return library->cipher;
}

} // namespace

struct BlowfishCtr::Cipher
{
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    ~Cipher() { EVP_CIPHER_CTX_free(context); }
};

BlowfishCtr::BlowfishCtr(const QByteArray &key) : m_cipher(std::make_unique<Cipher>())
{
    setKey(key);
}

BlowfishCtr::~BlowfishCtr() = default;

QByteArray BlowfishCtr::normalisedKey(const QByteArray &key)
{
    QByteArray k = key.left(56);
    // A key "abc" gains five zero bytes, so it equals the key "abc" followed by one zero byte.
    if (k.size() < 8)
        k.append(QByteArray(8 - k.size(), '\0'));
    return k;
}

void BlowfishCtr::setKey(const QByteArray &key)
{
    const QByteArray k = normalisedKey(key);
    EVP_CIPHER_CTX *ctx = m_cipher->context;
    const EVP_CIPHER *bf = blowfishEcb();
    // The length is set between two inits: the first picks the cipher, the second keys it.
    if (!ctx || EVP_EncryptInit_ex2(ctx, bf, nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_set_key_length(ctx, k.size()) != 1
        || EVP_EncryptInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char *>(k.constData()), nullptr,
                               nullptr) != 1)
        throw std::runtime_error("Blowfish key schedule failed");
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // Bytes left over from the previous key must not be used under the new one, so the keystream
    // state is dropped with it.
    m_counter = 0;
    m_position = 0;
    m_keystream.clear();
}

QByteArray BlowfishCtr::encipherBlock(const QByteArray &block) const
{
    if (block.size() != 8)
        return QByteArray();
    // EVP_EncryptUpdate may need room beyond the input length, so the buffer holds two blocks and
    // is cut to one afterwards. ECB carries nothing from block to block, which makes each call
    // independent of earlier ones.
    QByteArray out(16, '\0');
    int written = 0;
    if (EVP_EncryptUpdate(m_cipher->context, reinterpret_cast<unsigned char *>(out.data()), &written,
                          reinterpret_cast<const unsigned char *>(block.constData()), 8) != 1
        || written != 8)
        return QByteArray();
    out.truncate(8);
    return out;
}

void BlowfishCtr::nextBlock()
{
    QByteArray counter(8, '\0');
    // Lowest byte first: counter 258 becomes the bytes 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i)
        counter[i] = static_cast<char>((m_counter >> (8 * i)) & 0xff);
    m_keystream = encipherBlock(counter);
    ++m_counter;
    m_position = 0;
}

QByteArray BlowfishCtr::apply(const QByteArray &data)
{
    // Restarting here is what lets a second apply() under the same key undo the first; nextBlock()
    // then resets the position.
    m_counter = 0;
    nextBlock();
    QByteArray out(data.size(), Qt::Uninitialized);
    const char *in = data.constData();
    char *o = out.data();
    for (int i = 0; i < data.size(); ++i) {
        const char k = m_keystream.at(static_cast<int>(m_position));
        ++m_position;
        // The next block is made as soon as the last byte is taken, so m_position is a valid index
        // on the following pass. For 8 bytes of data, two blocks are therefore produced.
        if (m_position >= static_cast<std::uint64_t>(m_keystream.size()))
            nextBlock();
        o[i] = static_cast<char>(in[i] ^ k);
    }
    return out;
}

QByteArray BlowfishCtr::crypt(const QByteArray &data, const QByteArray &key)
{
    BlowfishCtr cipher(key);
    return cipher.apply(data);
}
