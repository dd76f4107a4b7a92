#pragma once

#include "platform/error.h"

#include <QFileInfo>

#include <optional>

namespace analytics {

/// The client's files, all of them in the caches, and its cipher.
struct AnalyticsUtility {
    static bool isExistAtPath(const QString &path);
    /// Without the folders above it, and for the owner alone.
    static bool makeAbsDir(const QString &path);
    /// A failure is ignored.
    static void removeFile(const QString &path);
    static QString cacheDirectory();
    /// Holds the envelopes and the exchange file. It is created when asked for.
    static QString rudorDirectory();
    static QString cacheFilePath();
    static QString bgCacheFilePath();
    static QString envelopeFilePath();
    static QString exchangeIdentityPath();

    /// The visible files of the client's folder, in the folder's order, which is by name.
    static QFileInfoList listedEndingWith(const QString &suffix);
    /// The same, oldest first, and by name within a second.
    static QFileInfoList filesEndingWith(const QString &suffix);
    /// Listed as the folder lists them; the sender sorts them.
    static QFileInfoList envelopeFiles();
    /// Where the envelope named after `ts` goes.
    static QString generateEnvelopeFileNameWithTS(const QString &ts);
    /// The full paths of the folder's visible entries.
    static QStringList itemsInAbsDir(const QString &path);
    /// Oldest first, to the second, by when each was made.
    static void sortFileWithCreatedTime(QStringList &paths);
    /// The seconds from that time since 1970 to now.
    static double durationNowWith1970TimeInterval(double seconds);
    /// In whole seconds.
    static qint64 ageOf(const QFileInfo &file);

    /// Names the file after the time, or after the next millisecond that is free.
    [[nodiscard]] static platform::Result<void> saveEnvelope(const QByteArray &envelope,
                                                             double time);

    /// CBC with PKCS#7 padding and the service's fixed initialisation vector. Nothing unless the
    /// key has 16 bytes.
    static std::optional<QByteArray> AES128EncryptData(const QByteArray &data,
                                                       const QByteArray &key);
    static std::optional<QByteArray> AES128DecryptData(const QByteArray &data,
                                                       const QByteArray &key);
};

struct AnalyticsDeflated {
    /// A zlib stream.
    static QByteArray deflatedData(const QByteArray &source);
    /// Nothing for a level outside -1 to 9.
    static std::optional<QByteArray> deflatedDataPrefixedWith(const QByteArray &prefix, int level,
                                                              const QByteArray &source);
};

} // namespace analytics
