#include "platform/data/url_coding.h"

#include "platform/data/text.h"

#include <QStringList>

#include <charconv>

namespace platform {

QString percentEncode(const QString &text, std::string_view keep) {
    return percentEncodeBytes(text.toUtf8(), keep);
}

QString percentEncodeBytes(const QByteArray &bytes, std::string_view keep) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(bytes.size());
    for (const char byte : bytes) {
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= 'A' && byte <= 'Z') || keep.find(byte) != keep.npos;
        if (plain)
            encoded.append(byte);
        else
            encoded.append('%').append(kDigits[quint8(byte) >> 4]).append(kDigits[byte & 0xF]);
    }
    return QString::fromLatin1(encoded);
}

std::optional<QString> percentDecode(const QString &text, Plus plus) {
    const QByteArray encoded = text.toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            bytes.append(encoded[i] == '+' && plus == Plus::Space ? ' ' : encoded[i]);
            continue;
        }
        const char *digits = encoded.constData() + i + 1;
        quint8 byte = 0;
        if (i + 2 >= encoded.size() ||
            std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2)
            return std::nullopt;
        bytes.append(char(byte));
        i += 2;
    }
    return decodeUtf8(bytes);
}

QList<QueryItem> splitQuery(const QString &query) {
    QList<QueryItem> items;
    for (const QString &item : query.split('&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            items.append({item, std::nullopt});
        else
            items.append({item.left(equals), item.mid(equals + 1)});
    }
    return items;
}

QMap<QString, QString> decodeQuery(const QString &query, Plus plus) {
    QMap<QString, QString> values;
    for (const QueryItem &item : splitQuery(query)) {
        const auto name = percentDecode(item.name, plus);
        const auto value = item.value ? percentDecode(*item.value, plus) : std::nullopt;
        if (name && value)
            values.insert(*name, *value);
    }
    return values;
}

QString encodeQuery(const QList<std::pair<QString, QString>> &items, std::string_view keep) {
    QStringList pairs;
    for (const auto &[name, value] : items)
        pairs.append(percentEncode(name, keep) + '=' + percentEncode(value, keep));
    return pairs.join('&');
}

} // namespace platform
