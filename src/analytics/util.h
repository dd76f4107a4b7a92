#pragma once

#include "platform/client/protocol_data.h"
#include "platform/client/utilities.h"

#include <cmath>
#include <limits>

namespace analytics {

/// The general helpers that the client offers to its host. Any thread.
struct AnalyticsUtils : platform::Utilities {
    /// This client's console log.
    static platform::ConsoleLog &sharedInstance();

    static QString base64Encode(const QString &text);
    static QString base64EncodeData(const QByteArray &data);

    /// Both log the error trace when they fail.
    static std::optional<QString> JSONFragment(const QVariant &value);
    static std::optional<QVariant> JSONValue(const std::optional<QString> &text);
};

/// The device's and the application's facts as the clients report them.
using AnalyticsProtocolData = platform::ProtocolData;

/// What the client reports of the device and of itself, and its rules for texts. Any thread, except
/// for `appVersionString` and `sessionId`, which read the main thread's settings.
struct AnalyticsUtil : platform::ProtocolData {
    static QString sharedUDIDString();
    static QString idfv() { return deviceIDVendorString(); }
    /// The real address is never reported.
    static QString deviceMacAddressString() { return QStringLiteral("02:00:00:00:00:00"); }
    static QString sdkVersionString() { return QStringLiteral("3.6.6"); }
    static QString sdkTypeString() { return osString(); }
    static QString appVersionString();

    /// A new one: 32 upper-case hexadecimal digits.
    static QString sessionId();

    /// Digests and their text, for the envelope, the upload and the host.
    /// 32 upper-case hexadecimal digits, as `AnalyticsUtils::md5Value`.
    static QString md5(const QString &text);
    static QByteArray md5DataWithData(const QByteArray &bytes);
    /// The 16 digest bytes of the text's UTF-8.
    static QByteArray md5BytesWithString(const QString &text);
    /// Lower-case; empty for a length below 1.
    static QString bytesToHexString(const char *bytes, qint32 length);
    /// 40 lower-case hexadecimal digits.
    static QString sha1WithData(const QByteArray &bytes);
    static QString sha1WithString(const QString &text);

    /// The value, or the empty text for none.
    static QVariant returnCheck(const QVariant &value);
    /// Whether there is nothing but white space and line ends.
    static bool isEmptyString(const QString &text);

    static QString urlEncode(const QString &text) { return AnalyticsUtils::urlEncode(text); }
    static std::optional<QString> JSONFragment(const QVariant &value) {
        return AnalyticsUtils::JSONFragment(value);
    }
    static std::optional<QVariant> JSONValue(const std::optional<QString> &text) {
        return AnalyticsUtils::JSONValue(text);
    }
    /// The envelope compressor's own operations.
    static QByteArray deflatedData(const QByteArray &source);
    static std::optional<QByteArray> deflatedDataPrefixedWith(const QByteArray &prefix, int level,
                                                              const QByteArray &source);
    /// The whole characters that fit into `bytesLength` of UTF-8; all of them if not even one does.
    static QString getString(const QString &text, qsizetype bytesLength);
};

/// The number cut toward zero; the nearest limit if it is out of range, and 0 for a NaN.
template <typename Integer = qint64>
Integer truncated(double number) {
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(number))
        return 0;
    if (number >= double(Limits::max()))
        return Limits::max();
    return number <= double(Limits::min()) ? Limits::min() : Integer(number);
}

inline qint64 toMilliseconds(double seconds) {
    return truncated(seconds * 1000);
}

/// How an absent text reads in the log, and in the texts that are compared or digested.
inline const QString kAbsentText = QStringLiteral("(null)");

/// A list as the log shows it: by the identity of its elements, never by their contents.
template <typename T>
QString describeArray(const QList<T> &list) {
    QString text = QString::asprintf("<%d,%d,%p>,", list.isEmpty() || list.isDetached() ? 1 : 2,
                                     int(list.size()), static_cast<const void *>(&list));
    for (const T &element : list) {
        const void *address = &element;
        text += QString::asprintf("[%p--%d] ", address, qint32(quintptr(address)));
    }
    return text;
}

} // namespace analytics
