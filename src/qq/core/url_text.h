#pragma once

#include "qq/core/values.h"

#include <QMap>

/// The client's percent coding and queries. Each peer has a dialect of its own.
namespace qq {

using Query = QMap<QString, QString>;

enum class Escape {
    /// Everything but letters, digits and "-._~". For requests and reports.
    Strict,
    /// As `Strict`, after undoing the escapes that the text has. For the login page.
    Once,
    /// As `Strict`, but "'" and "@" stay. For the share and dialog pages.
    Page,
    /// Only what may not stand in a URL. For the companion applications, which read Base64 raw.
    Illegal,
    /// As `Illegal`, and also "&" and "=", so that a value cannot add a key.
    Delimiters,
    /// As `Illegal`, and also "&": a value can end neither its item nor the query, and Base64 stays
    /// as QQ reads it, since QQ's reader splits an item at its first "=".
    Value
};

QString escaped(const QString &text, Escape escape);

/// The text with `Escape::Once`, so that what is escaped already is not escaped twice.
inline QString stringByEncodeUrl(const QString &text) {
    return escaped(text, Escape::Once);
}
/// Without the blanks and line breaks at either end.
inline QString trim(const QString &text) {
    return text.trimmed();
}

/// The text with `Escape::Strict`, and back. Nothing for a broken escape.
QString URLEncodedString(const QString &text);
Text URLDecodedString(const QString &text);

/// "name=value&...", in the order of the names, which are not escaped.
QString joinQuery(const Query &query, Escape escape);

/// `base`, then "?" and the query unless that is empty. A "?" in `base` is not looked for.
QString GetURLWithParam(const QString &base, const Query &query);
namespace URLTools {
using qq::GetURLWithParam;
}

/// How a query is read. An item without "=" is always left out, and the last of a name wins.
struct QueryDialect {
    /// What a second "=" does to an item.
    enum class SecondEquals { DropsItem, EndsValue, IsText };

    SecondEquals secondEquals;
    /// An item with a broken escape in a part that is decoded is left out.
    bool decodesNames;
    bool decodesValues;
    bool allowsEmptyNames = true;
};

/// Login results and share results from web pages, and single sign-on replies.
constexpr QueryDialect kResultQuery{QueryDialect::SecondEquals::DropsItem, true, true, false};
/// The address with which a dialog page ends.
constexpr QueryDialect kDialogQuery{QueryDialect::SecondEquals::DropsItem, false, true};
/// The callback of a browser-mode login.
constexpr QueryDialect kCallbackQuery{QueryDialect::SecondEquals::EndsValue, false, true};
/// The commands of the share page.
constexpr QueryDialect kBridgeQuery{QueryDialect::SecondEquals::EndsValue, true, true};
/// Messages from the companion applications, whose values are raw Base64.
constexpr QueryDialect kMessageQuery{QueryDialect::SecondEquals::IsText, false, false};

Query splitQuery(const QString &text, QueryDialect dialect);

/// What follows the first `separator` in `url`, read as `kResultQuery`; empty without one.
Query dictionaryByParseUrlFromSeparator(const QString &url, const QString &separator);

Text valueIn(const Query &query, const QString &name);
/// Leaves the name out when there is no value.
void setIfPresent(Query &query, const QString &name, const Text &value);

QVariantMap toVariantMap(const Query &query);
/// The entries that are texts or numbers.
Query toQuery(const QVariantMap &map);

/// The decoded parts of the URL's path, without the root.
QStringList pathComponents(const platform::RawUrl &url);

/// Schemes, and the hosts that come out of a web page, may arrive in either case.
bool sameIgnoringCase(const QString &a, const QString &b);

/// A JavaScript string literal for `text`, with its quotes.
QString scriptLiteral(const QString &text);

} // namespace qq
