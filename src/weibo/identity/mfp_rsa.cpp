#include "weibo/identity/mfp_rsa.h"

#include "platform/log.h"
#include "platform/settings.h"
#include "platform/storage/files.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace weibo {
namespace {

using platform::Result;

struct Operation {
    decltype(&EVP_PKEY_encrypt_init) begin;
    decltype(&EVP_PKEY_encrypt) apply;
    /// How much shorter than the key each input is.
    qsizetype padding;
};

// The padding needs 11 bytes, but the service cuts at 12.
const Operation kEncryption{EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, 12};
const Operation kDecryption{EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, 0};

tl::unexpected<platform::Error> lastFailure() {
    const qint64 reason = ERR_GET_REASON(ERR_peek_last_error());
    ERR_clear_error();
    return platform::failure("errorDomain", reason, "The key cannot process the data.");
}

Result<QByteArray> inBlocks(const Operation &operation, const QByteArray &input, EVP_PKEY *key) {
    if (!key)
        return lastFailure();
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    const qsizetype blockSize = EVP_PKEY_get_size(key);
    const qsizetype step = blockSize - operation.padding;
    if (!context || step <= 0 || operation.begin(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return lastFailure();

    QByteArray output;
    std::vector<uchar> block(blockSize);
    for (qsizetype at = 0; at < input.size(); at += step) {
        size_t length = block.size();
        if (operation.apply(context.get(), block.data(), &length,
                            reinterpret_cast<const uchar *>(input.constData()) + at,
                            std::min(step, input.size() - at)) <= 0)
            return lastFailure();
        output.append(reinterpret_cast<const char *>(block.data()), qsizetype(length));
    }
    return output;
}

} // namespace

WBMFPRSA::Key WBMFPRSA::getPublicKey() const {
    const QString path =
        pubKeyFilePath.value_or(platform::setting("weibo/fingerprint_certificate"));
    if (path.isEmpty())
        return nullptr;
    const QByteArray der = platform::readFile(path, 1 << 20).value_or("");
    const auto *cursor = reinterpret_cast<const uchar *>(der.constData());
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &cursor, long(der.size())), X509_free);
    if (EVP_PKEY *key = certificate ? X509_get_pubkey(certificate.get()) : nullptr)
        return Key(key, EVP_PKEY_free);
    ERR_clear_error();
    platform::log("WeiboClient cannot read the certificate " + path);
    return nullptr;
}

Text WBMFPRSA::encrypt(const QString &text) const {
    const Result<QByteArray> blocks = encrypt(text, getPublicKey());
    return blocks ? base64EncodedString(*blocks) : Text();
}

Result<QByteArray> WBMFPRSA::encrypt(const QString &text, const Key &key) {
    return inBlocks(kEncryption, text.toUtf8(), key.get());
}

Result<QByteArray> WBMFPRSA::decrypt(const QByteArray &blocks, const Key &privateKey) {
    return inBlocks(kDecryption, blocks, privateKey.get());
}

} // namespace weibo
