#include "analytics/upload/utility.h"

#include "analytics/util.h"
#include "platform/clock.h"
#include "platform/data/compression.h"
#include "platform/modules/crypto.h"
#include "platform/storage/files.h"

#include <QDir>

namespace analytics {
namespace {

const QString kEnvelopeSuffix = QStringLiteral("_envelope.log");
constexpr int kAesBlockBytes = 16;

QString hiddenFile(const char *suffix) {
    return platform::cachesDirectory() + "/." + AnalyticsUtil::appPackageNameString() + suffix;
}

std::optional<QByteArray> aes128(bool encrypt, const QByteArray &data, const QByteArray &key) {
    if (key.size() != kAesBlockBytes)
        return std::nullopt;
    const QByteArray vector = QByteArray::fromHex("3f7a0c52e9146bd8a05c271e94f36b0d");
    const crypto::Ciphers *const ciphers = platform::ciphers();
    return ciphers ? ciphers->aes128Cbc(encrypt, data, key, vector) : std::nullopt;
}

} // namespace

bool AnalyticsUtility::isExistAtPath(const QString &path) {
    return QFileInfo::exists(path);
}

bool AnalyticsUtility::makeAbsDir(const QString &path) {
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void AnalyticsUtility::removeFile(const QString &path) {
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

QString AnalyticsUtility::cacheDirectory() {
    return platform::cachesDirectory();
}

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

QFileInfoList AnalyticsUtility::listedEndingWith(const QString &suffix) {
    // Filtered here rather than by a name filter, which Qt would compile to a pattern each time.
    QFileInfoList files =
        QDir(rudorDirectory()).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    files.removeIf([&](const QFileInfo &file) { return !file.fileName().endsWith(suffix); });
    return files;
}

QFileInfoList AnalyticsUtility::filesEndingWith(const QString &suffix) {
    QFileInfoList files = listedEndingWith(suffix);
    // These files never change, so that is when they were made.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified().toSecsSinceEpoch() < b.lastModified().toSecsSinceEpoch();
    });
    return files;
}

QFileInfoList AnalyticsUtility::envelopeFiles() {
    return listedEndingWith(kEnvelopeSuffix);
}

QString AnalyticsUtility::generateEnvelopeFileNameWithTS(const QString &ts) {
    return rudorDirectory() + '/' + ts + kEnvelopeSuffix;
}

QStringList AnalyticsUtility::itemsInAbsDir(const QString &path) {
    QStringList items;
    for (const QString &name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        items.append(path + '/' + name);
    return items;
}

void AnalyticsUtility::sortFileWithCreatedTime(QStringList &paths) {
    // As in `filesEndingWith`: the files never change, so their time is when they were made.
    std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return ageOf(QFileInfo(a)) > ageOf(QFileInfo(b));
    });
}

double AnalyticsUtility::durationNowWith1970TimeInterval(double seconds) {
    return platform::now() - seconds;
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
    return aes128(true, data, key);
}

std::optional<QByteArray> AnalyticsUtility::AES128DecryptData(const QByteArray &data,
                                                              const QByteArray &key) {
    return aes128(false, data, key);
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
