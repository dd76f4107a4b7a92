#include "weibo/util/text.h"

#include "platform/client/utilities.h"
#include "platform/data/digest.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"

#include <QRegularExpression>

namespace weibo {
namespace {

Text decode(const QString &text, QStringConverter::Encoding encoding) {
    if (encoding == QStringConverter::Utf8)
        return platform::percentDecode(text);
    QStringDecoder decoder(encoding);
    const QString decoded = decoder(QByteArray::fromPercentEncoding(text.toLatin1()));
    return decoder.hasError() ? Text() : decoded;
}

} // namespace

Text queryValueWithName(const QString &name, const QString &url) {
    static const QRegularExpression valueEnd("[&#]");
    const QString label = name.endsWith('=') ? name : name + '=';
    for (qsizetype at = 0; (at = url.indexOf(label, at, Qt::CaseInsensitive)) >= 0; ++at) {
        if (at > 0 && !QStringView(u"?&#").contains(url[at - 1]))
            continue;
        const QString rest = url.mid(at + label.size());
        return platform::percentDecode(rest.left(rest.indexOf(valueEnd)));
    }
    return std::nullopt;
}

QString serializeURLString(const QString &base, const QVariantMap &params) {
    QStringList pairs;
    for (const auto &[name, value] : params.asKeyValueRange())
        pairs.append(name + '=' + URLEncodedString(parameterText(value)));
    const QStringList parts = base.split('#');
    const QString url = parts[0] + (parts[0].contains('?') ? '&' : '?') + pairs.join('&');
    return parts.size() > 1 ? url + '#' + parts[1] : url;
}

QVariantMap queryDictionaryOfURLQuery(const QString &query, QStringConverter::Encoding encoding) {
    static const QRegularExpression separator("[&;]");
    QVariantMap dictionary;
    for (const QString &item : query.split(separator)) {
        const QStringList sides = item.split('=');
        if (sides.size() != 2)
            continue;
        if (const Text name = decode(sides[0], encoding))
            platform::insertIfPresent(dictionary, *name, decode(sides[1], encoding));
    }
    return dictionary;
}

QString URLEncodedString(const QString &text, QStringConverter::Encoding encoding) {
    return platform::percentEncodeBytes(QStringEncoder(encoding)(text));
}

QString parameterText(const QVariant &value) {
    const Text text = platform::textOf(value);
    return text ? *text : platform::Utilities::describe(value);
}

QString WBUtil::md5(const QString &text) {
    return platform::md5HexOfText(text);
}

QString shortSignature(const QString &text) {
    const QString digits = WBUtil::md5(text).right(6);
    return digits + WBUtil::md5(digits + digits.left(4)).back();
}

QString stringByReplacingRange(QString text, qsizetype location, qsizetype length,
                               const QString &replacement) {
    return text.replace(location, length, replacement);
}

QString trimmedString(const QString &text) {
    return text.trimmed();
}

bool isBlank(QChar unit) {
    return unit == '\t' || unit.category() == QChar::Separator_Space;
}

qint64 wordCount(const QString &text) {
    qint64 blanks = 0;
    qint64 narrow = 0;
    for (const QChar unit : text) {
        if (isBlank(unit))
            ++blanks;
        else if (unit.unicode() < 128)
            ++narrow;
    }
    const qint64 wide = text.size() - blanks - narrow;
    return blanks == text.size() ? 0 : (blanks + narrow + 1) / 2 + wide;
}

Text stringForKey(const QVariantMap &dictionary, const QString &key) {
    return platform::textOf(dictionary.value(key));
}

bool boolForKey(const QVariantMap &dictionary, const QString &key) {
    return platform::boolOf(dictionary.value(key));
}

void setSafeObject(QVariantMap &dictionary, const QVariant &object, const QString &key) {
    if (object.isValid() && platform::valueAs<QString>(object) != QString())
        dictionary.insert(key, object);
}

void setObject(QVariantMap &dictionary, const QVariant &object, const QString &key) {
    if (object.isValid())
        dictionary.insert(key, object);
    else
        dictionary.remove(key);
}

QString base64EncodedString(const QByteArray &bytes) {
    constexpr qsizetype kBytesPerLine = 48;
    QByteArrayList lines;
    for (qsizetype at = 0; at < bytes.size(); at += kBytesPerLine)
        lines.append(bytes.mid(at, kBytesPerLine).toBase64());
    return QString::fromLatin1(lines.join("\r\n"));
}

QByteArray dataFromBase64String(const QString &text) {
    return QByteArray::fromBase64(text.toLatin1());
}

} // namespace weibo
