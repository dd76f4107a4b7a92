#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <string_view>

/// Percent coding and queries. Escapes are upper-case and stand for UTF-8 bytes.
namespace platform {

/// The punctuation that never needs an escape.
constexpr std::string_view kUnreserved = "-._~";
/// All the punctuation that may stand in a URL; "%" and "#" are not among it.
constexpr std::string_view kLegalInUrl = "-._~!*'();/?:@&=+$,";

/// Escapes every byte other than ASCII letters, digits and the characters in `keep`.
QString percentEncode(const QString &text, std::string_view keep = kUnreserved);
QString percentEncodeBytes(const QByteArray &bytes, std::string_view keep = kUnreserved);

enum class Plus { Literal, Space };

/// Nothing for a broken escape or a result that is not UTF-8.
std::optional<QString> percentDecode(const QString &text, Plus plus = Plus::Literal);

struct QueryItem {
    QString name;
    /// Nothing when the item has no "=".
    std::optional<QString> value;

    bool operator==(const QueryItem &) const = default;
};

/// Splits at each "&" and then at the first "=", leaving out empty items. It does not decode.
QList<QueryItem> splitQuery(const QString &query);

/// The decoded values by name. The last of a name wins; an item without "=" or with a broken escape
/// is left out.
QMap<QString, QString> decodeQuery(const QString &query, Plus plus = Plus::Literal);

/// "name=value&...", in the given order, both sides escaped.
QString encodeQuery(const QList<std::pair<QString, QString>> &items,
                    std::string_view keep = kUnreserved);

} // namespace platform
