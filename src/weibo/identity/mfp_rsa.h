#pragma once

#include "platform/error.h"
#include "weibo/util/text.h"

#include <memory>

struct evp_pkey_st;

namespace weibo {

/// RSA with PKCS #1 v1.5 padding over as many blocks as a text needs, which is how the service
/// reads a fingerprint. Any thread.
struct WBMFPRSA {
    using Key = std::shared_ptr<evp_pkey_st>;

    /// Of a DER certificate; without it, the setting weibo/fingerprint_certificate.
    Text pubKeyFilePath;

    /// Null if there is no certificate to read.
    Key getPublicKey() const;
    /// With that key, as lines of Base64.
    Text encrypt(const QString &text) const;

    static platform::Result<QByteArray> encrypt(const QString &text, const Key &key);
    static platform::Result<QByteArray> decrypt(const QByteArray &blocks, const Key &privateKey);
};

} // namespace weibo
