#include "weibo/identity/mfp_rsa.h"

#include "platform/log.h"
#include "platform/modules/crypto.h"
#include "platform/settings.h"
#include "platform/storage/files.h"

namespace weibo {
namespace {

using platform::Result;

// The padding needs 11 bytes, but the service cuts at 12.
constexpr qsizetype kEncryptionShortening = 12;

Result<QByteArray> inBlocks(bool encrypt, const QByteArray &input, const WBMFPRSA::Key &key,
                            qsizetype shortening) {
    const crypto::Ciphers *const ciphers = platform::ciphers();
    const crypto::Blocks blocks =
        ciphers ? ciphers->rsaInBlocks(encrypt, input, key.get(), shortening) : crypto::Blocks{};
    if (!blocks.bytes)
        return platform::failure("errorDomain", blocks.reason, "The key cannot process the data.");
    return *blocks.bytes;
}

} // namespace

WBMFPRSA::Key WBMFPRSA::getPublicKey() const {
    const QString path =
        pubKeyFilePath.value_or(platform::setting("weibo/fingerprint_certificate"));
    if (path.isEmpty())
        return nullptr;
    const QByteArray der = platform::readFile(path, 1 << 20).value_or("");
    const crypto::Ciphers *const ciphers = platform::ciphers();
    if (Key key = ciphers ? ciphers->certificateKey(der) : nullptr)
        return key;
    platform::log("WeiboClient cannot read the certificate " + path);
    return nullptr;
}

Text WBMFPRSA::encrypt(const QString &text) const {
    const Result<QByteArray> blocks = encrypt(text, getPublicKey());
    return blocks ? base64EncodedString(*blocks) : Text();
}

Result<QByteArray> WBMFPRSA::encrypt(const QString &text, const Key &key) {
    return inBlocks(true, text.toUtf8(), key, kEncryptionShortening);
}

Result<QByteArray> WBMFPRSA::decrypt(const QByteArray &blocks, const Key &privateKey) {
    return inBlocks(false, blocks, privateKey, 0);
}

} // namespace weibo
