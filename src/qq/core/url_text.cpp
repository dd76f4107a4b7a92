#include "qq/core/url_text.h"

#include "platform/data/text.h"
#include "platform/data/url_coding.h"

namespace qq {

using platform::percentDecode;
using platform::percentEncode;

QString escaped(const QString &text, Escape escape) {
    switch (escape) {
    case Escape::Strict:
        return percentEncode(text);
    case Escape::Once:
        return percentEncode(percentDecode(text).value_or(text));
    case Escape::Page:
        return percentEncode(text, "-._~'@");
    case Escape::Illegal:
        return percentEncode(text, platform::kLegalInUrl);
    case Escape::Delimiters:
        return percentEncode(text, "-._~!*'();/?:@+$,");
    case Escape::Value:
        return percentEncode(text, "-._~!*'();/?:@=+$,");
    }
    Q_UNREACHABLE();
}

QString URLEncodedString(const QString &text) {
    return escaped(text, Escape::Strict);
}

Text URLDecodedString(const QString &text) {
    return percentDecode(text);
}

QString joinQuery(const Query &query, Escape escape) {
    QStringList items;
    for (const auto &[name, value] : query.asKeyValueRange())
        items.append(name + '=' + escaped(value, escape));
    return items.join('&');
}

QString GetURLWithParam(const QString &base, const Query &query) {
    return query.isEmpty() ? base : base + '?' + joinQuery(query, Escape::Page);
}

Query splitQuery(const QString &text, QueryDialect dialect) {
    using SecondEquals = QueryDialect::SecondEquals;
    Query query;
    for (auto [rawName, value] : platform::splitQuery(text)) {
        if (!value || (rawName.isEmpty() && !dialect.allowsEmptyNames))
            continue;
        if (dialect.secondEquals == SecondEquals::DropsItem && value->contains('='))
            continue;
        if (dialect.secondEquals == SecondEquals::EndsValue)
            value = value->section('=', 0, 0);
        if (dialect.decodesValues)
            value = percentDecode(*value);
        if (const Text name = dialect.decodesNames ? percentDecode(rawName) : rawName)
            setIfPresent(query, *name, value);
    }
    return query;
}

Query dictionaryByParseUrlFromSeparator(const QString &url, const QString &separator) {
    const qsizetype at = url.indexOf(separator);
    return at < 0 ? Query() : splitQuery(url.mid(at + separator.size()), kResultQuery);
}

Text valueIn(const Query &query, const QString &name) {
    const auto found = query.find(name);
    return found == query.end() ? Text() : *found;
}

void setIfPresent(Query &query, const QString &name, const Text &value) {
    if (value)
        query.insert(name, *value);
}

QVariantMap toVariantMap(const Query &query) {
    QVariantMap map;
    for (const auto &[name, value] : query.asKeyValueRange())
        map.insert(name, value);
    return map;
}

Query toQuery(const QVariantMap &map) {
    Query query;
    for (const auto &[name, value] : map.asKeyValueRange())
        setIfPresent(query, name, platform::textOf(value));
    return query;
}

QStringList pathComponents(const platform::RawUrl &url) {
    QStringList components = url.path().split('/', Qt::SkipEmptyParts);
    for (QString &component : components)
        component = percentDecode(component).value_or(component);
    return components;
}

bool sameIgnoringCase(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString scriptLiteral(const QString &text) {
    QString literal = "'";
    for (const QChar unit : text) {
        const bool plain = unit >= ' ' && unit <= '~' && !QStringView(u"'\"\\<").contains(unit);
        literal += plain ? QString(unit) : QString::asprintf("\\u%04x", unit.unicode());
    }
    return literal + '\'';
}

} // namespace qq
