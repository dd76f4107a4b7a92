#include "analytics/upload/utility.h"

#include "analytics/util.h"
#include "platform/clock.h"
#include "platform/data/compression.h"
#include "platform/storage/files.h"

#include <QDir>

#include <openssl/evp.h>

namespace analytics {
namespace {

const QString kEnvelopeSuffix = QStringLiteral("_envelope.log");
constexpr int kAesBlockBytes = 16;

QString hiddenFile(const char *suffix) {
    return platform::cachesDirectory() + "/." + AnalyticsUtil::appPackageNameString() + suffix;
}

enum class Direction { Decrypt = 0, Encrypt = 1 };

std::optional<QByteArray> aes128(Direction direction, const QByteArray &data,
                                 const QByteArray &key) {
    if (key.size() != kAesBlockBytes)
        return std::nullopt;
    const QByteArray vector = QByteArray::fromHex("3f7a0c52e9146bd8a05c271e94f36b0d");
    const auto raw = [](const QByteArray &bytes) {
        return reinterpret_cast<const uchar *>(bytes.constData());
    };
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);

    QByteArray result(data.size() + kAesBlockBytes, '\0');
    auto *const out = reinterpret_cast<uchar *>(result.data());
    int body = 0;
    int tail = 0;
    if (!context ||
        !EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, raw(key), raw(vector),
                           int(direction)) ||
        !EVP_CipherUpdate(context.get(), out, &body, raw(data), int(data.size())) ||
        !EVP_CipherFinal_ex(context.get(), out + body, &tail)) {
        return std::nullopt;
    }
    result.truncate(body + tail);
    return result;
}

} // namespace

QString AnalyticsUtility::rudorDirectory() {
    const QString path = platform::cachesDirectory() + "/.rudor";
    // A failure shows when a file is written there.
    std::ignore = platform::makeDirectory(path);
    return path;
}

QString AnalyticsUtility::cacheFilePath() {
    return hiddenFile("_rudorCache.plist");
}

QString AnalyticsUtility::bgCacheFilePath() {
    return hiddenFile("_rudorbgCache.plist");
}

QString AnalyticsUtility::envelopeFilePath() {
    return hiddenFile("_rudor_envelope.log");
}

QString AnalyticsUtility::exchangeIdentityPath() {
    return rudorDirectory() + "/exchangeIdentity.json";
}

QFileInfoList AnalyticsUtility::filesEndingWith(const QString &suffix) {
    QFileInfoList files =
        QDir(rudorDirectory())
            .entryInfoList({'*' + suffix}, QDir::Files | QDir::Readable | QDir::CaseSensitive,
                           QDir::Name);
    // These files never change, so that is when they were made.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified().toSecsSinceEpoch() < b.lastModified().toSecsSinceEpoch();
    });
    return files;
}

QFileInfoList AnalyticsUtility::envelopeFiles() {
    return filesEndingWith(kEnvelopeSuffix);
}

qint64 AnalyticsUtility::ageOf(const QFileInfo &file) {
    return file.lastModified().secsTo(platform::currentDateTime());
}

platform::Result<void> AnalyticsUtility::saveEnvelope(const QByteArray &envelope, double time) {
    const QString folder = rudorDirectory();
    QFile file;
    qint64 stamp = toMilliseconds(time);
    do {
        file.setFileName(folder + '/' + QString::number(stamp++) + kEnvelopeSuffix);
    } while (file.exists());

    const auto written = platform::writeFile(file.fileName(), envelope);
    // The file's age is judged by our clock, which need not be the file system's.
    if (written && file.open(QIODevice::ReadOnly)) {
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(toMilliseconds(time)),
                         QFileDevice::FileModificationTime);
    }
    return written;
}

std::optional<QByteArray> AnalyticsUtility::AES128EncryptData(const QByteArray &data,
                                                              const QByteArray &key) {
    return aes128(Direction::Encrypt, data, key);
}

std::optional<QByteArray> AnalyticsUtility::AES128DecryptData(const QByteArray &data,
                                                              const QByteArray &key) {
    return aes128(Direction::Decrypt, data, key);
}

QByteArray AnalyticsDeflated::deflatedData(const QByteArray &source) {
    return platform::zlibCompress(source);
}

std::optional<QByteArray> AnalyticsDeflated::deflatedDataPrefixedWith(const QByteArray &prefix,
                                                                      int level,
                                                                      const QByteArray &source) {
    if (level < platform::kDefaultCompression || level > 9)
        return std::nullopt;
    return prefix + platform::zlibCompress(source, level);
}

} // namespace analytics
