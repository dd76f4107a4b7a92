#include "weibo/json/codec.h"

#include "support/environment.h"
#include "weibo/json/syntax.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>

namespace weibo {
namespace {

using enum WBJsonSerializeOption;

WBJsonValue arrayOf(const QVariantList &values) {
    return WBJsonValue::fromVariant(values);
}

TEST(JsonSerializer, WritesVariantsCompactly) {
    const QVariantMap map{
        {"n",
         QVariantList{0.1, 1.0, -0.0, 1e21, 1e-5, 0.5f, QVariant::fromValue(char(1)),
                      std::numeric_limits<qint64>::min(), std::numeric_limits<quint64>::max()}},
        {"a", QVariantList{true, QVariant(), QStringList{"x/y"}, QVariantHash{{"k", 1}}}}};
    EXPECT_EQ(JSONStringFromVariant(map),
              R"({"a":[true,null,["x/y"],{"k":1}],"n":[0.10000000000000001,1,-0,1e+21,)"
              R"(1.0000000000000001e-05,0.5,1,-9223372036854775808,18446744073709551615]})");
}

TEST(JsonSerializer, WritesDoublesAsPrintfDoesWithSeventeenDigits) {
    // Each layout, rounding that ties, the edges of the integer range and what lies beyond it.
    const std::pair<double, const char *> table[] = {
        {161.23153, "161.23152999999999"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.00012345, "0.00012344999999999999"},
        {0.0001, "0.0001"},
        {1e-5, "1.0000000000000001e-05"},
        {1e-14, "1e-14"},
        {3e-17, "3.0000000000000001e-17"},
        {1e-300, "1e-300"},
        {5e-324, "4.9406564584124654e-324"},
        {1234567890123456.25, "1234567890123456.2"},
        {1234567890123456.75, "1234567890123456.8"},
        {4503599627370497.0, "4503599627370497"},
        {99999999999999984.0, "99999999999999984"},
        {1e17, "1e+17"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {18446744073709549568.0, "1.844674407370955e+19"},
        {18446744073709551616.0, "1.8446744073709552e+19"},
        {1e22, "1e+22"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    QVariantList values;
    QByteArrayList texts;
    for (const auto &[value, text] : table) {
        values.append(value);
        texts.append(text);
    }

    // And doubles of every exponent, and of the sizes that documents hold, against the C library.
    const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = uselocale(plain);
    std::mt19937_64 chance(17);
    std::uniform_real_distribution<double> anyDecade(-20, 20);
    std::uniform_real_distribution<double> documentDecade(-2, 8);
    for (int index = 0; index < 150'000; ++index) {
        double value = std::bit_cast<double>(chance());
        if (index % 3 == 1)
            value = std::pow(10, anyDecade(chance));
        if (index % 3 == 2)
            value = std::round(std::pow(10, documentDecade(chance)) * 1e6) / 1e6;
        if (!std::isfinite(value))
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        values.append(value);
        texts.append(text);
    }
    uselocale(previous);
    freelocale(plain);

    const QByteArray written = *JSONData(arrayOf(values));
    ASSERT_TRUE(written.startsWith('[') && written.endsWith(']'));
    const QByteArrayList each = written.mid(1, written.size() - 2).split(',');
    ASSERT_EQ(each.size(), texts.size());
    for (qsizetype index = 0; index < texts.size(); ++index)
        ASSERT_EQ(each[index], texts[index]) << "for " << values[index].toDouble();
}

TEST(JsonSerializer, PrettyFormSortsKeysAndIndents) {
    EXPECT_EQ(*JSONData(*objectFromJSONString(R"({"b":{},"a":[1,2]})"), Pretty),
              "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {\n    \n  }\n}");
}

TEST(JsonSerializer, EscapesAsTheOptionsSay) {
    const QString text = "\"\\/\b\t\n\f\r\x1f\x7f é😀 and a tail";
    EXPECT_EQ(*JSONString(text), "\"\\\"\\\\/\\b\\t\\n\\f\\r\\u001f\x7f é😀 and a tail\"");
    EXPECT_EQ(*JSONString(QString("/é😀"), EscapeUnicode, false), R"(/\u00e9\ud83d\ude00)");
    EXPECT_EQ(*JSONString(QString("/é\n"), EscapeSlash, false), R"(\/é\n)");
    EXPECT_EQ(*JSONData(QString("/é"), EscapeSlash | EscapeUnicode), R"("\/\u00e9")");
    EXPECT_EQ(*JSONData(QString(5000, '\0'), {}, false), QByteArray("\\u0000").repeated(5000));
}

TEST(JsonSerializer, TheFormatterReplacesWhatJsonLacks) {
    const WBJsonValue tree = arrayOf({QUrl("a:b")});
    const auto nested = [](const QVariant &value) {
        return value.typeId() == QMetaType::QUrl ? arrayOf({QDate(2020, 1, 2)}) : "date";
    };
    EXPECT_EQ(*JSONData(tree, {}, nested), R"([["date"]])");

    const auto stillUnsupported = [](const QVariant &) {
        return WBJsonValue::fromVariant(QDate());
    };
    EXPECT_EQ(JSONData(tree, {}, stillUnsupported).error().description(),
              "Unable to serialize object class QDate that was returned by the unsupported class "
              "formatter.  Original object class was QUrl.");
    EXPECT_EQ(
        JSONData(tree, {}, [](const QVariant &) { return std::nullopt; }).error(),
        platform::makeError("WBJsonErrorDomain", -1, "Unable to serialize object class QUrl."));
    EXPECT_EQ(JSONStringFromVariant(QVariantList{QDateTime()}), std::nullopt);
}

TEST(JsonSerializer, RefusesWhatCannotBeWritten) {
    EXPECT_EQ(JSONData(arrayOf({qQNaN()})).error().description(),
              "Floating point values must be finite.  JSON does not support NaN or Infinity.");
    EXPECT_EQ(JSONData(WBJsonValue(1)).error().description(),
              "Unable to serialize object class NSNumber, expected a NSArray or NSDictionary.");
    EXPECT_FALSE(WBJsonSerializer::serializeObject(arrayOf({}), {}, WBJsonEncodeOption::StringObj));
    EXPECT_EQ(JSONData(QString("a\uFDD0"), EscapeUnicode).error().description(),
              "Error converting UTF8.");

    WBJsonArray cycle;
    cycle.addObject(cycle);
    EXPECT_EQ(JSONData(cycle).error().description(), kJsonTooDeep);
    cycle.removeObjectAtIndex(0);
}

TEST(JsonEntryPoints, TextWithHalfASurrogatePairIsRefusedNotGuessed) {
    const QString lone = QString::fromUtf16(u"[\"a") + QChar(0xD83D) + "\"]";
    const QString reversed = QString::fromUtf16(u"[\"\U0001F600") + QChar(0xDE00) + "\"]";
    const QString text = lone.mid(2, 2);
    const platform::Result<QByteArray> results[] = {
        objectFromJSONString(lone).map([](auto) { return QByteArray(); }),
        mutableObjectFromJSONString(reversed).map([](auto) { return QByteArray(); }),
        JSONData(text),
        JSONData(text, {}, false),
        JSONData(WBJsonValue::fromVariant(QVariantMap{{"k", QVariantList{1, text}}})),
        JSONData(WBJsonValue::fromVariant(QVariantList{QVariantMap{{text, 1}}})),
        JSONData(WBJsonValue::fromVariant(QVariantHash{{"k", QVariantHash{{text, 1}}}})),
        JSONData(arrayOf({QDate(2026, 1, 1)}), {},
                 [&](const QVariant &) { return std::optional<WBJsonValue>(text); }),
    };
    for (const auto &result : results) {
        ASSERT_FALSE(result) << result->toStdString();
        EXPECT_EQ(result.error().description(),
                  "An error occurred converting the contents of a NSString to UTF8.");
    }
    // Whole pairs are text like any other.
    EXPECT_EQ(JSONString(QString::fromUtf16(u"\U0001F600")), "\"😀\"");
}

} // namespace
} // namespace weibo
