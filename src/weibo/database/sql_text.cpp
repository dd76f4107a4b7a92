#include "weibo/database/sql_text.h"

#include <algorithm>

namespace weibo {
namespace {

template <typename Number>
QVariant asNumber(const QVariant &value) {
    if constexpr (std::is_floating_point_v<Number>)
        return QVariant::fromValue(Number(value.toDouble()));
    else
        return QVariant::fromValue(Number(value.toLongLong()));
}

QVariant asObject(const QVariant &value) {
    return value;
}

QVariant asCharacter(const QVariant &value) {
    return QString(QLatin1Char(char(value.toInt())));
}

QVariant asString(const QVariant &value) {
    return value.isNull() ? QVariant() : value.toString();
}

struct Conversion {
    QStringView letters;
    QVariant (*convert)(const QVariant &);
};

constexpr Conversion kConversions[] = {
    {u"@", asObject},           {u"c", asCharacter},        {u"s", asString},
    {u"d", asNumber<int>},      {u"D", asNumber<int>},      {u"i", asNumber<int>},
    {u"u", asNumber<uint>},     {u"U", asNumber<uint>},     {u"f", asNumber<double>},
    {u"g", asNumber<float>},    {u"hi", asNumber<short>},   {u"hu", asNumber<ushort>},
    {u"qi", asNumber<qint64>},  {u"qu", asNumber<quint64>}, {u"ld", asNumber<qint64>},
    {u"lu", asNumber<quint64>}, {u"lld", asNumber<qint64>}, {u"llu", asNumber<quint64>}};

const Conversion *conversionAt(QStringView text) {
    const auto found = std::ranges::find_if(
        kConversions, [&](const Conversion &each) { return text.startsWith(each.letters); });
    return found == std::end(kConversions) ? nullptr : found;
}

} // namespace

BoundSQL extractSQL(const QString &format, const QVariantList &values) {
    BoundSQL bound;
    bound.sql.reserve(format.size());
    for (QStringView rest = format; !rest.isEmpty();) {
        const QChar unit = rest.front();
        rest = rest.sliced(1);
        if (unit != '%') {
            if (!unit.isNull())
                bound.sql += unit;
        } else if (rest.startsWith('%')) {
            bound.sql += unit;
            rest = rest.sliced(1);
        } else if (const Conversion *conversion = conversionAt(rest)) {
            bound.sql += '?';
            rest = rest.sliced(conversion->letters.size());
            // A question mark that is left without a value fails the statement.
            if (bound.arguments.size() < values.size())
                bound.arguments.append(conversion->convert(values[bound.arguments.size()]));
        }
    }
    return bound;
}

QString quotedName(QString name) {
    return '\'' + name.replace('\'', "''") + '\'';
}

} // namespace weibo
