#include "analytics/util.h"

#include "analytics/app.h"
#include "analytics/upload/utility.h"
#include "codec/json_parser.h"
#include "codec/json_writer.h"
#include "codec/string_encoding.h"
#include "deviceid/shared_udid.h"
#include "platform/clock.h"
#include "platform/data/digest.h"
#include "platform/data/text.h"
#include "platform/random.h"

namespace analytics {

platform::ConsoleLog &AnalyticsUtils::sharedInstance() {
    static auto &log = *new platform::ConsoleLog;
    return log;
}

QString AnalyticsUtils::base64Encode(const QString &text) {
    return base64EncodeData(text.toUtf8());
}

QString AnalyticsUtils::base64EncodeData(const QByteArray &data) {
    return codec::StringEncoding::rfc4648Base64StringEncoding().encode(data);
}

std::optional<QString> AnalyticsUtils::JSONFragment(const QVariant &value) {
    return codec::JSONFragment(value);
}

std::optional<QVariant> AnalyticsUtils::JSONValue(const std::optional<QString> &text) {
    return codec::JSONValue(text);
}

QString AnalyticsUtil::sharedUDIDString() {
    static auto &identifier = *new deviceid::SharedUDID;
    return identifier.value();
}

QString AnalyticsUtil::appVersionString() {
    const QString version = AnalyticsApp::sharedInstance().appVersion;
    return version.isEmpty() ? appBundleVersionString() : version;
}

QString AnalyticsUtil::sessionId() {
    return AnalyticsUtils::md5Value(QString::number(platform::now(), 'f', 6) +
                                    AnalyticsApp::sharedInstance().appid.value_or(kAbsentText) +
                                    QString::number(platform::randomNumber()) +
                                    QString::number(platform::randomNumber()));
}

QString AnalyticsUtil::md5(const QString &text) {
    return AnalyticsUtils::md5Value(text);
}

QByteArray AnalyticsUtil::md5DataWithData(const QByteArray &bytes) {
    return platform::md5(bytes);
}

QByteArray AnalyticsUtil::md5BytesWithString(const QString &text) {
    return platform::md5(text.toUtf8());
}

QString AnalyticsUtil::bytesToHexString(const char *bytes, qint32 length) {
    if (!bytes || length < 1)
        return {};
    return QString::fromLatin1(QByteArray(bytes, length).toHex());
}

QString AnalyticsUtil::sha1WithData(const QByteArray &bytes) {
    return platform::sha1Hex(bytes);
}

QString AnalyticsUtil::sha1WithString(const QString &text) {
    return sha1WithData(text.toUtf8());
}

QVariant AnalyticsUtil::returnCheck(const QVariant &value) {
    return value.isValid() && !value.isNull() ? value : QVariant(QString(""));
}

QByteArray AnalyticsUtil::deflatedData(const QByteArray &source) {
    return AnalyticsDeflated::deflatedData(source);
}

std::optional<QByteArray> AnalyticsUtil::deflatedDataPrefixedWith(const QByteArray &prefix,
                                                                  int level,
                                                                  const QByteArray &source) {
    return AnalyticsDeflated::deflatedDataPrefixedWith(prefix, level, source);
}

bool AnalyticsUtil::isEmptyString(const QString &text) {
    return QStringView(text).trimmed().isEmpty();
}

QString AnalyticsUtil::getString(const QString &text, qsizetype bytesLength) {
    // No UTF-16 unit takes more than three bytes.
    if (text.size() * 3 <= bytesLength || bytesLength <= 0)
        return text;
    const QByteArray prefix = platform::utf8Prefix(text, bytesLength);
    return prefix.isEmpty() ? text : QString::fromUtf8(prefix.constData(), prefix.size());
}

} // namespace analytics
