/*
 * Wraps OpenSSL's one-shot digest and its cipher context behind functions on QByteArray. Both
 * cipher directions share one routine that differs only in a flag, so key derivation and length
 * rules cannot drift apart. Failure is reported as an empty array, which callers must test for.
 */
#include "devices/firmware/FirmwareCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int AesBlock = 16;
constexpr int KeyBytes = 32;

QByteArray digest(const QByteArray &data, const EVP_MD *md)
{
    // Sized for the largest digest OpenSSL offers; length then tells how many bytes were really
    // written.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), out, &length, md, nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

QByteArray crypt(const QByteArray &data, const QByteArray &passphrase, bool encrypting)
{
    // With padding off the cipher can only finish on whole blocks, so 32 bytes pass and 33 are
    // refused before any key is derived.
    if (data.isEmpty() || data.size() % AesBlock != 0)
        return QByteArray();
    unsigned char key[KeyBytes];
    unsigned int keyLength = 0;
    if (EVP_Digest(passphrase.constData(), size_t(passphrase.size()), key, &keyLength, EVP_sha256(), nullptr) != 1
        || keyLength != KeyBytes)
        return QByteArray();

    // The deleter frees the context on every return path; a failed allocation leaves ctx null,
    // which the chain below tests first.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // One spare block, because an update call may need room for up to a block more than its input.
    QByteArray out(data.size() + AesBlock, '\0');
    int written = 0;
    int last = 0;
    auto *target = reinterpret_cast<unsigned char *>(out.data());
    const auto *source = reinterpret_cast<const unsigned char *>(data.constData());
    // The IV is the first 16 bytes of the key digest.
    bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, key, encrypting ? 1 : 0) == 1
              && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
              && EVP_CipherUpdate(ctx.get(), target, &written, source, data.size()) == 1
              && EVP_CipherFinal_ex(ctx.get(), target + written, &last) == 1;
    // Wipes the key on success and failure alike, before the result is examined; unlike a plain
    // memset this call is not optimised away.
    OPENSSL_cleanse(key, sizeof key);
    if (!ok || written + last != data.size())
        return QByteArray();
    out.truncate(written + last);
    return out;
}

} // namespace

namespace FirmwareCrypto {

QByteArray decrypt(const QByteArray &data, const QByteArray &passphrase)
{
    return crypt(data, passphrase, false);
}

QByteArray encrypt(const QByteArray &data, const QByteArray &passphrase)
{
    return crypt(data, passphrase, true);
}

QByteArray md5(const QByteArray &data)
{
    return digest(data, EVP_md5());
}

QByteArray sha256(const QByteArray &data)
{
    return digest(data, EVP_sha256());
}

} // namespace FirmwareCrypto
