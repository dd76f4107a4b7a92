#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

struct evp_pkey_st;

/// AES and RSA, which `platform::ciphers` loads. The clients need them only for the odd upload,
/// and OpenSSL would otherwise be loaded and relocated at every start. The module links none of
/// our libraries, so only Qt's types and plain data cross this line. Any thread.
namespace crypto {

using Key = std::shared_ptr<evp_pkey_st>;

struct Blocks {
    /// Nothing when the key or the input does not suit.
    std::optional<QByteArray> bytes;
    /// OpenSSL's reason for the last failure, or 0.
    qint64 reason = 0;
};

class Ciphers {
public:
    virtual ~Ciphers() = default;

    /// AES-128 in CBC mode with PKCS#7 padding. Nothing unless the key and the vector have 16
    /// bytes each, or when the input does not decrypt.
    virtual std::optional<QByteArray> aes128Cbc(bool encrypt, const QByteArray &data,
                                                const QByteArray &key,
                                                const QByteArray &vector) const = 0;

    /// RSA with PKCS #1 v1.5 padding, block after block: each input block is the key's size less
    /// `shortening` bytes long, the last one shorter if need be.
    virtual Blocks rsaInBlocks(bool encrypt, const QByteArray &input, evp_pkey_st *key,
                               qsizetype shortening) const = 0;

    /// The public key of a DER certificate; null when it cannot be read.
    virtual Key certificateKey(const QByteArray &der) const = 0;
};

constexpr char kModuleName[] = "crypto_module";
constexpr char kEntryName[] = "createCiphers";
using CiphersFactory = Ciphers *(*)();

} // namespace crypto
