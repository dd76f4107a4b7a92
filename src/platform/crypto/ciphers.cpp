#include "platform/crypto/ciphers.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <vector>

namespace crypto {
namespace {

constexpr int kAesBlockBytes = 16;

const uchar *raw(const QByteArray &bytes) {
    return reinterpret_cast<const uchar *>(bytes.constData());
}

Blocks lastFailure() {
    const qint64 reason = ERR_GET_REASON(ERR_peek_last_error());
    ERR_clear_error();
    return {std::nullopt, reason};
}

class OpenSslCiphers : public Ciphers {
public:
    std::optional<QByteArray> aes128Cbc(bool encrypt, const QByteArray &data, const QByteArray &key,
                                        const QByteArray &vector) const override {
        if (key.size() != kAesBlockBytes || vector.size() != kAesBlockBytes)
            return std::nullopt;
        const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);

        QByteArray result(data.size() + kAesBlockBytes, '\0');
        auto *const out = reinterpret_cast<uchar *>(result.data());
        int body = 0;
        int tail = 0;
        if (!context ||
            !EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, raw(key), raw(vector),
                               encrypt ? 1 : 0) ||
            !EVP_CipherUpdate(context.get(), out, &body, raw(data), int(data.size())) ||
            !EVP_CipherFinal_ex(context.get(), out + body, &tail)) {
            ERR_clear_error();
            return std::nullopt;
        }
        result.truncate(body + tail);
        return result;
    }

    Blocks rsaInBlocks(bool encrypt, const QByteArray &input, EVP_PKEY *key,
                       qsizetype shortening) const override {
        if (!key)
            return lastFailure();
        const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
        const qsizetype blockSize = EVP_PKEY_get_size(key);
        const qsizetype step = blockSize - shortening;
        const auto begin = encrypt ? EVP_PKEY_encrypt_init : EVP_PKEY_decrypt_init;
        const auto apply = encrypt ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
        if (!context || step <= 0 || begin(context.get()) <= 0 ||
            EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
            return lastFailure();

        QByteArray output;
        std::vector<uchar> block(blockSize);
        for (qsizetype at = 0; at < input.size(); at += step) {
            size_t length = block.size();
            if (apply(context.get(), block.data(), &length, raw(input) + at,
                      std::min(step, input.size() - at)) <= 0)
                return lastFailure();
            output.append(reinterpret_cast<const char *>(block.data()), qsizetype(length));
        }
        return {output};
    }

    Key certificateKey(const QByteArray &der) const override {
        const uchar *cursor = raw(der);
        const std::unique_ptr<X509, decltype(&X509_free)> certificate(
            d2i_X509(nullptr, &cursor, long(der.size())), X509_free);
        if (EVP_PKEY *key = certificate ? X509_get_pubkey(certificate.get()) : nullptr)
            return Key(key, EVP_PKEY_free);
        ERR_clear_error();
        return nullptr;
    }
};

} // namespace
} // namespace crypto

extern "C" Q_DECL_EXPORT crypto::Ciphers *createCiphers() {
    return new crypto::OpenSslCiphers;
}
