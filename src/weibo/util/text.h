#pragma once

#include "platform/data/raw_url.h"

#include <QStringConverter>
#include <QVariantMap>

#include <optional>

/// Queries, digests and dictionaries, as Weibo's services expect them. Any thread.
namespace weibo {

/// A text that may be absent, which the service tells from an empty one.
using Text = std::optional<QString>;

/// The decoded value of the first parameter of that name, in any letter case, in the query or the
/// fragment. Nothing without one, or if its escapes are broken.
Text queryValueWithName(const QString &name, const QString &url);

/// `base` with the parameters added to its query. Their values are escaped, their names are not.
QString serializeURLString(const QString &base, const QVariantMap &params);

/// The decoded texts by name, split at "&" and ";". An item is left out unless it has exactly one
/// "=" and can be decoded.
QVariantMap queryDictionaryOfURLQuery(const QString &query,
                                      QStringConverter::Encoding encoding = QStringConverter::Utf8);

/// Escapes all but letters, digits and "-._~".
QString URLEncodedString(const QString &text,
                         QStringConverter::Encoding encoding = QStringConverter::Utf8);

/// What a parameter's value is sent as.
QString parameterText(const QVariant &value);

struct WBUtil {
    /// In lower case, of the UTF-8 bytes before the first zero.
    static QString md5(const QString &text);
};

/// The seven digits that sign a call or an upload: six of the text's digest and a check digit.
QString shortSignature(const QString &text);

QString stringByReplacingRange(QString text, qsizetype location, qsizetype length,
                               const QString &replacement);
QString trimmedString(const QString &text);
/// A tab or a space of any width; a line end is none.
bool isBlank(QChar unit);

/// The length as Weibo counts it: two ASCII characters or blanks make one word, and any other
/// UTF-16 unit is one. Blanks alone are none.
qint64 wordCount(const QString &text);

/// A text as it is and a number in decimal.
Text stringForKey(const QVariantMap &dictionary, const QString &key);
bool boolForKey(const QVariantMap &dictionary, const QString &key);
/// Ignores an invalid value and an empty text.
void setSafeObject(QVariantMap &dictionary, const QVariant &object, const QString &key);
/// An invalid value removes the key.
void setObject(QVariantMap &dictionary, const QVariant &object, const QString &key);

/// In lines of 64 characters with CR LF between them.
QString base64EncodedString(const QByteArray &bytes);
/// Skips whatever is outside the alphabet.
QByteArray dataFromBase64String(const QString &text);

} // namespace weibo
