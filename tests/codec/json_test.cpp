#include "bench/json_shapes.h"
#include "codec/decimal.h"
#include "codec/json_parser.h"
#include "codec/json_writer.h"

#include "support/environment.h"

#include <QJsonDocument>
#include <QLocale>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>

namespace codec {
namespace {

const QVariant kNull = QVariant::fromValue(nullptr);

QString traceOf(const JsonBase &codec) {
    QStringList entries;
    for (const platform::Error &error : codec.errorTrace())
        entries << QString::number(error.code) + ' ' + error.description();
    return entries.join('|');
}

TEST(JsonParser, ReadsEveryKindOfValueEvenWithoutCommas) {
    const auto value = JsonParser().objectWithString(
        R"( {"a": 0, "list": [1 -2.5, true false null] "\u0061": "é\n\/\"\uD83D\uDE00", "o":{}} )");
    EXPECT_EQ(value, QVariant(QVariantMap{{"a", "é\n/\"😀"},
                                          {"list", QVariantList{1, -2.5, true, false, kNull}},
                                          {"o", QVariantMap()}}));
    EXPECT_EQ(JsonParser().fragmentWithString("\v\"text\"\f"), QVariant("text"));
}

/// Whether `ours` is the tree that Qt reads as `theirs`, where a number that keeps more digits than
/// a double is Qt's double once it is converted.
bool sameAsQt(const QVariant &ours, const QVariant &theirs) {
    if (ours.typeId() == QMetaType::fromType<Decimal>().id())
        return std::bit_cast<quint64>(ours.toDouble()) == std::bit_cast<quint64>(theirs.toDouble());
    if (ours.typeId() == QMetaType::QVariantList && theirs.typeId() == QMetaType::QVariantList) {
        const QVariantList left = ours.toList();
        const QVariantList right = theirs.toList();
        return left.size() == right.size() &&
               std::equal(left.begin(), left.end(), right.begin(), sameAsQt);
    }
    if (ours.typeId() == QMetaType::QVariantMap && theirs.typeId() == QMetaType::QVariantMap) {
        const QVariantMap left = ours.toMap();
        const QVariantMap right = theirs.toMap();
        return left.keys() == right.keys() &&
               std::equal(left.begin(), left.end(), right.begin(), sameAsQt);
    }
    return ours == theirs;
}

TEST(JsonParser, RepliesOfEveryShapeReadAsQtReadsThem) {
    // One parser for all, so that keys it remembers from one document do not leak into the next.
    JsonParser parser;
    for (const bench::JsonShape &shape : bench::jsonShapes()) {
        const auto value = parser.objectWithString(QString::fromUtf8(shape.text));
        ASSERT_TRUE(value) << shape.name.toStdString();
        EXPECT_TRUE(sameAsQt(*value, QJsonDocument::fromJson(shape.text).toVariant()))
            << shape.name.toStdString();
    }
    // A repeated key keeps its last value, also where the earlier one is a collection; "aa" and
    // "a!" are remembered in the same place.
    EXPECT_EQ(parser.objectWithString(R"({"k":{"a":1},"aa":2,"\u006b":[3],"a!":4,"k":"last"})"),
              QVariant(QVariantMap{{"aa", 2}, {"a!", 4}, {"k", "last"}}));
}

TEST(JsonParser, EmptyStringsAreEmptyRatherThanNull) {
    // A caller may tell the two apart, and a fresh parser has not read an empty string before.
    const QVariantList list = JsonParser().objectWithString(R"(["", {"": ""}])")->toList();
    EXPECT_FALSE(list[0].toString().isNull());
    const QVariantMap object = list[1].toMap();
    EXPECT_FALSE(object.firstKey().isNull());
    EXPECT_FALSE(object.first().toString().isNull());
}

TEST(JsonParser, AFailedParseLeavesNothingForTheNext) {
    const QString text =
        R"({"a":[1,{"b":[2,"s",{"c":"x","c":"y"}],"d":{}},[[]]],"e":{"f":[null]}})";
    const QVariant expected = JsonParser().objectWithString(text).value();
    JsonParser parser;
    // Cut at every point, so that the failure leaves arrays and objects open at every depth.
    for (qsizetype cut = 0; cut < text.size(); ++cut) {
        EXPECT_FALSE(parser.objectWithString(text.left(cut) + ']'));
        EXPECT_EQ(parser.objectWithString(text), expected) << cut;
    }
}

TEST(JsonParser, ParsedStringsChangeAloneThoughTheyShareTheirText) {
    JsonParser parser;
    QVariantList list = parser.objectWithString(R"(["kind", {"kind": "kind"}])")->toList();
    static_cast<QString *>(list[0].data())->append('!');
    EXPECT_EQ(list[0].toString(), "kind!");
    EXPECT_EQ(list[1], QVariant(QVariantMap{{"kind", "kind"}}));
    EXPECT_EQ(parser.objectWithString(R"(["kind"])"), QVariant(QVariantList{"kind"}));
}

TEST(JsonParser, NumbersLoseNoDigits) {
    const struct {
        const char *text;
        const char *type;
        const char *written;
    } cases[] = {
        {"-0", "qlonglong", "0"},
        {"1.5e3", "qlonglong", "1500"},
        {"9223372036854775807", "qlonglong", "9223372036854775807"},
        {"-9223372036854775808", "qlonglong", "-9223372036854775808"},
        {"0.050", "double", "0.05"},
        {"0.30000000000000004", "double", "0.30000000000000004"},
        {"0.3000000000000000", "double", "0.3"},
        {"116.39748234567891", "double", "116.39748234567891"},
        {"-123456789012345.67", "double", "-123456789012345.67"},
        {"1.0000000000000002", "double", "1.0000000000000002"},
        {"0.9999999999999999", "double", "0.9999999999999999"},
        // Just below a power of two, where the next double down is nearer than the next one up.
        {"0.49999999999999994", "double", "0.49999999999999994"},
        {"0.0010000000000000002", "double", "0.0010000000000000002"},
        // Seventeen digits that a double cannot keep, or that are not the shortest that it prints.
        {"1.2345678901234568", "codec::Decimal", "1.2345678901234568"},
        {"9007199254740993.5", "codec::Decimal", "9007199254740993.5"},
        // They read as 1, as 0.49999999999999994 and as 9.999999999999998.
        {"1.0000000000000001", "codec::Decimal", "1.0000000000000001"},
        {"0.49999999999999997", "codec::Decimal", "0.49999999999999997"},
        {"9.999999999999999", "codec::Decimal", "9.999999999999999"},
        {"-0.000012345678901234567", "codec::Decimal", "-0.000012345678901234567"},
        {"0.1000000000000000055511151231257827", "codec::Decimal",
         "0.1000000000000000055511151231257827"},
        {"18446744073709551617", "codec::Decimal", "18446744073709551617"},
        {"-1.00000000000000000001E-2", "codec::Decimal", "-0.0100000000000000000001"},
    };
    for (const auto &[text, type, written] : cases) {
        const QVariant number = JsonParser().fragmentWithString(text).value();
        EXPECT_STREQ(number.typeName(), type) << text;
        EXPECT_EQ(JsonWriter().stringWithFragment(number), QString(written));
        EXPECT_DOUBLE_EQ(number.toDouble(), QByteArray(text).toDouble());
    }
}

/// What a plain decimal number must be read as, worked out apart from the parser: a whole number is
/// an integer, and a fraction a double when it has at most 15 digits or when they are the shortest
/// that the double prints; else it keeps its text.
const char *expectedType(const QString &text) {
    QString digits = text;
    digits.remove('-');
    const qsizetype point = digits.indexOf('.');
    if (digits.sliced(point + 1).count('0') == digits.size() - point - 1)
        return "qlonglong";
    digits.remove('.');
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    while (digits.endsWith('0'))
        digits.chop(1);
    if (digits.size() <= 15)
        return "double";
    QString shortest =
        QString::number(std::abs(text.toDouble()), 'e', QLocale::FloatingPointShortest);
    shortest.truncate(shortest.indexOf('e'));
    shortest.remove('.');
    return shortest == digits ? "double" : "codec::Decimal";
}

TEST(JsonParser, FractionsOfEveryLengthReadAsTheirDigitsSay) {
    std::mt19937_64 chance(5);
    QStringList texts = {"12.0",
                         "-0.0",
                         "0.000",
                         "100.000",
                         "-120.50",
                         "0.0000000000000000001",
                         "1234567890123456.0",
                         "12345678901234567.0",
                         "123456789012345678.5"};
    for (int round = 0; round < 20000; ++round) {
        // Shortest digits, mostly 16 or 17 of them; then the same with the last one moved, which
        // a double does not keep, or with zeros behind.
        const double value =
            std::ldexp(double(chance() >> 11), -int(chance() % 70)) * (chance() % 2 ? -1 : 1);
        char digits[64];
        QString text = QString::fromLatin1(
            digits,
            std::to_chars(digits, std::end(digits), value, std::chars_format::fixed).ptr - digits);
        if (!text.contains('.'))
            text += ".5";
        if (round % 3 == 1)
            text.back() = QChar('0' + (text.back().unicode() - '0' + 1) % 10);
        else if (round % 3 == 2)
            text += "00";
        texts << text;
    }
    for (const QString &text : std::as_const(texts)) {
        // With an exponent, the number takes the general way.
        for (const QString &written : {text, text + "e0"}) {
            const QVariant number = *decimalNumber(written);
            ASSERT_STREQ(number.typeName(), expectedType(text)) << written.toStdString();
            if (number.typeId() == QMetaType::Double) {
                ASSERT_EQ(std::bit_cast<quint64>(number.toDouble()),
                          std::bit_cast<quint64>(text.toDouble()))
                    << written.toStdString();
            }
        }
    }
}

TEST(JsonParser, TracesEachFaultFromItsCauseOutward) {
    const std::pair<std::optional<QString>, const char *> cases[] = {
        {std::nullopt, "12 Input was 'nil'"},
        {" ", "11 Unexpected end of string"},
        {"1", "4 Valid fragment, but not JSON"},
        {"[] x", "10 Garbage after JSON"},
        {"x", "3 Unrecognised leading character"},
        {"tru", "3 Expected 'true'"},
        {"+1", "2 Leading + disallowed in number"},
        {"-01", "2 Leading 0 disallowed in number"},
        {"-", "2 No digits after initial minus"},
        {"1.", "2 No digits after decimal point"},
        {"1e+", "2 No digits after exponent"},
        {"1e99999999999999999999", "2 Failed creating decimal instance"},
        {"[1, ]", "9 Trailing comma disallowed in array"},
        {R"({"a":1,})", "9 Trailing comma disallowed in object"},
        {"[1", "11 End of input while parsing array"},
        {"{", "11 End of input while parsing object"},
        {"{1:2}", "3 Object key string expected"},
        {R"({"a" 1})", "3 Expected ':' separating key and value"},
        {R"({"a":nul})", "3 Expected 'null'|3 Object value expected for key: a"},
        {R"({"a)", "5 Unescaped control character '0x0'|3 Object key string expected"},
        {"\"a\x1f\"", "5 Unescaped control character '0x1f'"},
        {"\"\\n", "11 Unexpected EOF while parsing string"},
        {"\"\\", "8 Illegal escape sequence '0x0'"},
        {R"("\x")", "8 Illegal escape sequence '0x78'"},
        {R"("\é")", "8 Illegal escape sequence '0xffc3'"},
        {R"("\uDC00")", "6 Invalid high character in surrogate pair|6 Broken unicode character"},
        {R"("\uD800x")", "6 Missing low character in surrogate pair|6 Broken unicode character"},
        {R"("\uD800\u0041")", "6 Invalid low surrogate char|6 Broken unicode character"},
        {R"(["\u12)", "6 Missing hex digit in quad|6 Missing hex quad|6 Broken unicode character|"
                      "3 Expected value while parsing array"},
    };
    JsonParser parser;
    for (const auto &[text, trace] : cases) {
        EXPECT_FALSE(parser.objectWithString(text));
        EXPECT_EQ(traceOf(parser), trace);
    }

    const auto &trace = parser.errorTrace();
    EXPECT_EQ(trace[3].domain, "com.rudor.JSON.ErrorDomain");
    EXPECT_EQ(trace[3].userInfo[kUnderlyingErrorKey].value<platform::Error>().description(),
              "Broken unicode character");
    EXPECT_FALSE(trace[0].userInfo.contains(kUnderlyingErrorKey));
}

TEST(JsonCodec, LimitsNestingUnlessTheLimitIsLifted) {
    const auto nested = [](int depth) { return QString(depth, '[') + QString(depth, ']'); };
    JsonParser parser;
    EXPECT_TRUE(parser.objectWithString(nested(512)));
    EXPECT_FALSE(parser.objectWithString(nested(513)));
    EXPECT_FALSE(parser.objectWithString(QString(1'000'000, '[')));
    EXPECT_EQ(parser.errorTrace().first().description(), "Nested too deep");

    parser.maxDepth = 0;
    const QVariant deep = parser.objectWithString(nested(513)).value();
    JsonWriter writer;
    EXPECT_FALSE(writer.stringWithObject(deep));
    EXPECT_EQ(traceOf(writer), "7 Nested too deep");
    writer.maxDepth = 0;
    EXPECT_EQ(writer.stringWithObject(deep), nested(513));
}

TEST(JsonWriter, WritesCompactlyOrForPeople) {
    const QVariant value = QVariant::fromValue(
        JsonMembers{{{"b", QVariantList{1, QVariantList{true}, kNull}}, {"a", QVariantMap()}}});
    JsonWriter writer;
    EXPECT_EQ(writer.stringWithObject(value), QString(R"({"b":[1,[true],null],"a":{}})"));
    EXPECT_EQ(writer.stringWithFragment("é/\"\\\t\x01z"), QString(R"("é/\"\\\t\u0001z")"));

    writer.sortKeys = true;
    writer.humanReadable = true;
    // The indentation follows the depth, which is counted without a limit too.
    writer.maxDepth = 0;
    EXPECT_EQ(writer.stringWithObject(value),
              QString("{\n  \"a\" : {},\n  \"b\" : [\n    1,\n    [\n      true\n    ],\n"
                      "    null\n  ]\n}"));
}

TEST(JsonWriter, WritesProxiesAndRefusesWhatJsonCannotHold) {
    const auto proxy = [](QVariant value) {
        return QVariant::fromValue(JsonProxy{[value] { return value; }});
    };
    JsonWriter writer;
    EXPECT_EQ(writer.stringWithObject(proxy(QVariantList{proxy(7)})), QString("[7]"));

    const std::pair<QVariant, const char *> cases[] = {
        {"text", "4 Not valid type for JSON"},
        {proxy(7), "4 Not valid type for JSON"},
        {QVariantList{QByteArray("x")}, "1 JSON serialisation not supported for QByteArray"},
        {QVariantList{qQNaN()}, "1 JSON serialisation not supported for double"},
        {QVariantMap{{"k", QVariant::fromValue(JsonMembers{{{1, 2}}})}},
         "1 JSON object key must be string|1 Unsupported value for key k in object"},
    };
    for (const auto &[value, trace] : cases) {
        EXPECT_FALSE(writer.stringWithObject(value));
        EXPECT_EQ(traceOf(writer), trace);
    }
}

TEST(JsonCodec, FailuresReachObserversAndTheLog) {
    JsonParser parser;
    QList<qsizetype> sizes;
    parser.errorTraceWillChange = [&] { sizes << parser.errorTrace().size(); };
    parser.errorTraceDidChange = parser.errorTraceWillChange;
    parser.objectWithString("x");
    EXPECT_EQ(sizes, (QList<qsizetype>{0, 0, 0, 1}));

    const support::LogCapture log;
    EXPECT_FALSE(JSONValue("[] x"));
    EXPECT_FALSE(JSONFragment(QByteArray("x")));
    EXPECT_TRUE(log.contains("-JSONValue failed. Error trace is: Garbage after JSON"));
    EXPECT_TRUE(log.contains("-JSONFragment failed. Error trace is: JSON serialisation"));
}

} // namespace
} // namespace codec
