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
#include <clocale>
#include <cmath>
#include <cstdlib>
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

TEST(JsonParser, ReadsUtf8BytesAsItReadsTheTextThatQtMakesOfThem) {
    // Each string is made from its own bytes, so bytes that are not UTF-8 must give what they give
    // in the whole text, however they end: before a quote, before an escape, at the end.
    const QByteArray texts[] = {
        "[\"\xE6\x97\xA5\xE6\x9C\xAC\", {\"\xE8\xAA\x9E\": \"\xE6\x97\xA5\"}]",
        "[\"\xE6\x97\"]",
        "[\"a\xE6\x97\\n\xF0\x9F\x98\"]",
        "[\"\xC0\x80\", \"\xE0\x80\xAF\", \"\xF0\x80\x80\xAF\"]",
        "[\"\xED\xA0\x80\xED\xB0\x80\", \"\xEF\xBF\xBE\"]",
        "[\"\x80\xBF\xF5\xFF\xF4\x90\x80\x80\"]",
        "[\"abcdefgh\xFFijklmnop\xE6\x97\", \"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\"]",
        "{\"\xFF\": 1, \"\xFE\": 2}",
        "[\"\\\xE6\x97\xA5\"]",
        "[\"\\\xFF\"]",
        "[\xFF]",
        "\xEF\xBB\xBF[1]",
        "\xEF\xBB\xBF\xEF\xBB\xBF[1]",
        "[1]\xEF\xBB\xBF",
        // Within the text the mark is a character like any other, also where a string begins,
        // after an escape and after a backslash.
        "[\"\xEF\xBB\xBF\", \"\xEF\xBB\xBF\xEF\xBB\xBF"
        "a\", \"a\\n\xEF\xBB\xBF\", "
        "{\"\xEF\xBB\xBF\": 1}]",
        "{\"1\\\xEF\xBB\xBF\"}",
        QByteArray("[\"a\0b\"]", 7),
        QByteArray("[1]\0 garbage", 12),
        QByteArray("[1\0]", 4),
        "[1] \xE6\x97\xA5",
    };
    for (const QByteArray &text : texts) {
        JsonParser fromBytes;
        JsonParser fromText;
        const auto read = fromBytes.objectWithUtf8(text);
        EXPECT_EQ(read, fromText.objectWithString(QString::fromUtf8(text))) << text.toStdString();
        EXPECT_EQ(traceOf(fromBytes), traceOf(fromText)) << text.toStdString();
        if (read) {
            EXPECT_EQ(JsonParser().fragmentWithUtf8(text), read) << text.toStdString();
        }
    }
    // Characters are not bytes from a file: a mark of the byte order there begins no value.
    EXPECT_FALSE(JsonParser().objectWithString(QChar(0xFEFF) + QString("[1]")));
    EXPECT_EQ(JsonParser().objectWithString(QString("[\"") + QChar(0xFEFF) + "a\"]"),
              QVariant(QVariantList{QChar(0xFEFF) + QString("a")}));
    JsonParser escaped;
    EXPECT_FALSE(escaped.objectWithString(QString("[\"\\") + QChar(0xFEFF) + "\"]"));
    EXPECT_TRUE(traceOf(escaped).startsWith("8 Illegal escape sequence '0xffef'"))
        << traceOf(escaped).toStdString();
    // Bytes only borrowed end where their size says, whatever lies behind them.
    const char unended[] = {'[', '1', ']', 'x'};
    EXPECT_EQ(JsonParser().objectWithUtf8(QByteArray::fromRawData(unended, 3)),
              QVariant(QVariantList{1}));
}

TEST(JsonParser, StringsThatShareLengthAndEndsStayApart) {
    // Remembered strings are found by their length and their ends alone: two that agree there are
    // still told apart by every byte, as keys and as values.
    JsonParser parser;
    const QString one = "abcdefgh-1-ijklmnop";
    const QString two = "abcdefgh-2-ijklmnop";
    const QString text = QString(R"([{"%1": "%1"}, {"%2": "%2"}, "%1", "%2"])").arg(one, two);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(
            parser.objectWithString(text),
            QVariant(QVariantList{QVariantMap{{one, one}}, QVariantMap{{two, two}}, one, two}));
    }
}

TEST(JsonParser, ObjectsWithTheSameKeysInAnotherOrderKeepEachValue) {
    // The order of an object's keys is learnt once for the objects that follow with the same
    // keys; one with those keys in another order, or with one of them twice, must not take it.
    JsonParser parser;
    const auto read =
        parser.objectWithString(R"([{"a": 1, "b": 2, "c": 3}, {"a": 1, "b": 2, "c": 3},
        {"c": 4, "b": 5, "a": 6}, {"a": 7, "b": 8, "c": 9, "a": 10}, {"a": 11, "b": 12},
        {"a": 13, "b": 14, "c": 15}, {"b": 16, "b": 17, "c": 18}, {"b": 19, "a": 20, "c": 21}])");
    const auto object = [](int a, int b, int c) {
        return QVariantMap{{"a", a}, {"b", b}, {"c", c}};
    };
    EXPECT_EQ(read, QVariant(QVariantList{object(1, 2, 3), object(1, 2, 3), object(6, 5, 4),
                                          object(10, 8, 9), QVariantMap{{"a", 11}, {"b", 12}},
                                          object(13, 14, 15), QVariantMap{{"b", 17}, {"c", 18}},
                                          object(20, 19, 21)}));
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
        // Magnitudes that are multiples of 2^64, which a sum of the digits in 64 bits takes for 0.
        {"-18446744073709551616", "codec::Decimal", "-18446744073709551616"},
        {"-36893488147419103232", "codec::Decimal", "-36893488147419103232"},
        {"-1.8446744073709551616e19", "codec::Decimal", "-18446744073709551616"},
        {"-9223372036854775809", "codec::Decimal", "-9223372036854775809"},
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

/// The text of the number that `digits` (no zeros at either end; none for zero) times ten to the
/// `exponent` make, with no exponent and no needless zeros.
std::string plainly(bool negative, const std::string &digits, int exponent) {
    const int count = int(digits.size());
    if (count == 0)
        return "0";
    const std::string sign = negative ? "-" : "";
    if (exponent >= 0)
        return sign + digits + std::string(exponent, '0');
    if (count > -exponent)
        return sign + digits.substr(0, count + exponent) + '.' + digits.substr(count + exponent);
    return sign + "0." + std::string(-exponent - count, '0') + digits;
}

/// The same number as one of the ways in which writers print it.
std::string written(std::mt19937_64 &chance, bool negative, const std::string &digits,
                    int exponent) {
    const std::string sign = negative ? "-" : "";
    const int count = int(digits.size());
    if (count == 0)
        return sign + (chance() % 2 ? "0" : "0.000e-7");
    if (chance() % 2 == 0 && exponent >= -60 && exponent <= 40)
        return sign + plainly(false, digits, exponent) +
               (exponent < 0 && chance() % 4 == 0 ? "00" : "");
    // With an exponent, the point anywhere among the digits or left out.
    const int point = 1 + int(chance() % count);
    std::string text = sign + digits.substr(0, point);
    if (point < count)
        text += '.' + digits.substr(point);
    const int stated = exponent + count - point;
    text += chance() % 2 ? 'e' : 'E';
    if (stated < 0)
        text += '-';
    else if (chance() % 2)
        text += '+';
    return text + (chance() % 4 == 0 ? "0" : "") + std::to_string(std::abs(stated));
}

TEST(JsonParser, NumbersReadAsStrtodReadsThemInTheCLocale) {
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::mt19937_64 chance(17);
    JsonParser parser;
    for (int round = 0; round < 100'000; ++round) {
        const bool negative = chance() % 2;
        // The digits and the power of ten of the last of them.
        std::string digits;
        int exponent = 0;
        if (round % 5 < 3) {
            // A double as writers print it: with 17 digits, or its shortest; a coordinate kept to
            // six places, or any double from the subnormal to the huge.
            double value = std::bit_cast<double>(chance() >> 1);
            if (round % 5 == 0)
                value =
                    std::round(std::uniform_real_distribution<double>(0, 180)(chance) * 1e6) / 1e6;
            if (!std::isfinite(value))
                value = 1;
            char text[64];
            const char *const end =
                round % 2
                    ? std::to_chars(text, std::end(text), value, std::chars_format::scientific, 16)
                          .ptr
                    : std::to_chars(text, std::end(text), value, std::chars_format::scientific).ptr;
            const char *const marker = std::find(static_cast<const char *>(text), end, 'e');
            for (const char *character = text; character != marker; ++character) {
                if (*character != '.')
                    digits += *character;
            }
            exponent = std::stoi(std::string(marker + 1, end)) - int(digits.size()) + 1;
        } else if (round % 5 == 3) {
            // Any digits, more than any binary number keeps.
            for (int count = 1 + int(chance() % 45); count > 0; --count)
                digits += char('0' + chance() % 10);
            exponent = int(chance() % 300) - 150;
        } else {
            // Whole numbers about the limits of 64 bits.
            digits = std::to_string(chance() >> (chance() % 64));
            digits += std::string(chance() % 4, '0');
        }
        while (!digits.empty() && digits.front() == '0')
            digits.erase(0, 1);
        for (; !digits.empty() && digits.back() == '0'; ++exponent)
            digits.pop_back();
        const std::string text = written(chance, negative, digits, exponent);

        // A decimal number keeps 38 digits, and its last must stand from 10^-128 to 10^127.
        std::string kept = digits.substr(0, 38);
        int keptExponent = exponent + int(digits.size() - kept.size());
        for (; !kept.empty() && kept.back() == '0'; ++keptExponent)
            kept.pop_back();
        const auto number = parser.fragmentWithString(QString::fromStdString(text));
        if (!kept.empty() && (keptExponent < -128 || keptExponent > 127)) {
            ASSERT_FALSE(number) << text;
            ASSERT_EQ(parser.errorTrace().first().description(), "Failed creating decimal instance")
                << text;
            continue;
        }
        ASSERT_TRUE(number) << text;
        const double expected = strtod_l(text.c_str(), nullptr, cLocale);
        // A decimal number has no negative zero.
        if (expected == 0) {
            ASSERT_EQ(number->toDouble(), 0) << text;
        } else {
            ASSERT_EQ(std::bit_cast<quint64>(number->toDouble()), std::bit_cast<quint64>(expected))
                << text;
        }
        // Whole and within 64 bits, it is an integer; else a double when that prints back as the
        // same digits, and a decimal number when it would lose one.
        const auto shortestDigits = [&] {
            char printed[64];
            const char *const end = std::to_chars(printed, std::end(printed), std::abs(expected),
                                                  std::chars_format::scientific)
                                        .ptr;
            const char *const marker = std::find(static_cast<const char *>(printed), end, 'e');
            std::string shortest;
            for (const char *character = printed; character != marker; ++character) {
                if (*character != '.')
                    shortest += *character;
            }
            const int lastExponent =
                std::stoi(std::string(marker + 1, end)) - int(shortest.size()) + 1;
            return std::pair(shortest, lastExponent);
        };
        const bool whole =
            kept.empty() || (keptExponent >= 0 && kept.size() + size_t(keptExponent) <= 19 &&
                             std::stoull(plainly(false, kept, keptExponent)) <=
                                 quint64(std::numeric_limits<qint64>::max()) + negative);
        const char *const type =
            whole ? "qlonglong"
            : kept.size() <= 17 && shortestDigits() == std::pair(kept, keptExponent)
                ? "double"
                : "codec::Decimal";
        ASSERT_STREQ(number->typeName(), type) << text;
        // And a number that is not a double is its digits, as many as a decimal number keeps.
        if (number->typeId() != QMetaType::Double) {
            ASSERT_EQ(number->toString().toStdString(), plainly(negative, kept, keptExponent))
                << text;
        }
    }
    freelocale(cLocale);
}

TEST(JsonParser, AcceptsAndRefusesTextsAsItsGrammarSays) {
    // What each accepted text reads as, written back compactly.
    const std::pair<const char *, const char *> accepted[] = {
        {"[]", "[]"},
        {"{}", "{}"},
        {"[[[]], {\"\": {}}]", "[[[]],{\"\":{}}]"},
        // Every byte that the C library counts as white space, and commas left out.
        {"\t\n\v\f\r [ 1 \v2\f] \r\n", "[1,2]"},
        {"[1\"a\"{}[]true false null]", "[1,\"a\",{},[],true,false,null]"},
        {"[truefalse]", "[true,false]"},
        {"{\"a\" : 1 \"b\":2}", "{\"a\":1,\"b\":2}"},
        {"{\"b\":1,\"a\":2,\"b\":3}", "{\"a\":2,\"b\":3}"},
        {"[0, -0, -0.0, 0e5, -0E-5, 0.000]", "[0,0,0,0,0,0]"},
        {"[1.5e3, 15E+2, 150000e-2, 1.5000e0003]", "[1500,1500,1500,1500]"},
        {"[-1, 0.5, -0.25, 1e-2, 2.5E-3]", "[-1,0.5,-0.25,0.01,0.0025]"},
        {"[1e22, 1e127, 1e-128, -4.5e-120]", "[1e+22,1e+127,1e-128,-4.5e-120]"},
        {"[9223372036854775807, -9223372036854775808, 9223372036854775808]",
         "[9223372036854775807,-9223372036854775808,9223372036854775808]"},
        {"[-18446744073709551616, 18446744073709551616]",
         "[-18446744073709551616,18446744073709551616]"},
        {"[123456789012345678901234567890123456789012]",
         "[123456789012345678901234567890123456780000]"},
        {"[-65.613616999999977, -65.613617]", "[-65.613616999999977,-65.613617]"},
        {R"(["", "\"\\\/\b\f\n\r\t", "\u0041\u00e9\u4e2d\uD83D\uDE00\uDBFF\uDFFF"])",
         R"(["","\"\\/\b\f\n\r\t","Aé中😀􏿿"])"},
        {R"(["\u0000", "\u001F", "é\u007f\u2028 "])", "[\"\\u0000\",\"\\u001f\",\"é\x7f\u2028 \"]"},
    };
    for (const auto &[text, value] : accepted) {
        JsonParser parser;
        const auto read = parser.objectWithString(QString::fromUtf8(text));
        ASSERT_TRUE(read) << text << ": " << parser.errorTraceText().toStdString();
        EXPECT_EQ(JsonWriter().stringWithObject(*read), QString::fromUtf8(value)) << text;
    }

    // And the code of the first fault in each refused text.
    const std::pair<const char *, JsonError> refused[] = {
        {"", JsonError::EndOfInput},
        {"[", JsonError::EndOfInput},
        {"[1", JsonError::EndOfInput},
        {"{\"a\":1", JsonError::EndOfInput},
        {"{\"a\":", JsonError::EndOfInput},
        {"[\"a]", JsonError::UnescapedControl},
        {"[\"a\tb\"]", JsonError::UnescapedControl},
        {"[\"a\nb\"]", JsonError::UnescapedControl},
        {"]", JsonError::Syntax},
        {"[,1]", JsonError::Syntax},
        {"[1,,2]", JsonError::Syntax},
        {"{,}", JsonError::Syntax},
        {"{1:1}", JsonError::Syntax},
        {"{'a':1}", JsonError::Syntax},
        {"{\"a\" 1}", JsonError::Syntax},
        {"{\"a\":}", JsonError::Syntax},
        {"['a']", JsonError::Syntax},
        {"[nul]", JsonError::Syntax},
        {"[True]", JsonError::Syntax},
        {"[NaN]", JsonError::Syntax},
        {"[Infinity]", JsonError::Syntax},
        {"[.5]", JsonError::Syntax},
        {"[0x1]", JsonError::Syntax},
        {"[1e1.5]", JsonError::Syntax},
        {"[0.1.2]", JsonError::Syntax},
        {"[1,]", JsonError::TrailingComma},
        {"{\"a\":1,}", JsonError::TrailingComma},
        {"[1] x", JsonError::TrailingText},
        {"[1]]", JsonError::TrailingText},
        {"{} {}", JsonError::TrailingText},
        {"[+1]", JsonError::BadNumber},
        {"[-]", JsonError::BadNumber},
        {"[-Infinity]", JsonError::BadNumber},
        {"[01]", JsonError::BadNumber},
        {"[-012]", JsonError::BadNumber},
        {"[1.]", JsonError::BadNumber},
        {"[1.e1]", JsonError::BadNumber},
        {"[1e]", JsonError::BadNumber},
        {"[1E+]", JsonError::BadNumber},
        {"[1e-]", JsonError::BadNumber},
        // A decimal number's last digit stands from 10^-128 to 10^127.
        {"[1e128]", JsonError::BadNumber},
        {"[1e-129]", JsonError::BadNumber},
        {"[1.7976931348623157e308]", JsonError::BadNumber},
        {"[4.9e-324]", JsonError::BadNumber},
        {"[1e99999999999999999999]", JsonError::BadNumber},
        {R"(["\x"])", JsonError::BadEscape},
        {R"(["\U0041"])", JsonError::BadEscape},
        {R"(["\u12"])", JsonError::BadUnicodeEscape},
        {R"(["\uD800"])", JsonError::BadUnicodeEscape},
        {R"(["\uDC00"])", JsonError::BadUnicodeEscape},
        {R"(["\uD800\u0041"])", JsonError::BadUnicodeEscape},
        {"\"a\"", JsonError::NotACollection},
        {"1", JsonError::NotACollection},
    };
    for (const auto &[text, code] : refused) {
        JsonParser parser;
        EXPECT_FALSE(parser.objectWithString(QString::fromUtf8(text))) << text;
        ASSERT_FALSE(parser.errorTrace().isEmpty()) << text;
        EXPECT_EQ(parser.errorTrace().first().code, qint64(code)) << text;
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

TEST(JsonParser, ItsStepsReadATextPieceByPieceFromWhereTheLastStopped) {
    JsonParser parser;
    QVariant value;
    EXPECT_FALSE(parser.scanValue(value));
    EXPECT_EQ(traceOf(parser), "11 Unexpected end of string");

    parser.startScanning(R"( {"k": [1.5, null]}rue4e2dd83d\ude0000e9a\"b"alse  )");
    ASSERT_TRUE(parser.scanValue(value));
    EXPECT_EQ(value, QVariant(QVariantMap{{"k", QVariantList{1.5, kNull}}}));
    EXPECT_TRUE(parser.errorTrace().isEmpty());
    EXPECT_FALSE(parser.scanIsAtEnd());
    ASSERT_TRUE(parser.scanRestOfTrue(value));
    EXPECT_EQ(value, QVariant(true));
    QString character;
    ASSERT_TRUE(parser.scanUnicodeChar(character));
    EXPECT_EQ(character, "中");
    ASSERT_TRUE(parser.scanUnicodeChar(character));
    EXPECT_EQ(character, "😀");
    char16_t unit = 0xffff;
    ASSERT_TRUE(parser.scanHexQuad(unit));
    EXPECT_EQ(unit, u'é');
    QString text;
    ASSERT_TRUE(parser.scanRestOfString(text));
    EXPECT_EQ(text, "a\"b");
    ASSERT_TRUE(parser.scanRestOfFalse(value));
    EXPECT_EQ(value, QVariant(false));
    EXPECT_TRUE(parser.scanIsAtEnd());

    // A new text starts a new trace, and a failed step stays where it found the fault.
    parser.startScanning("ul0d8g");
    EXPECT_FALSE(parser.scanRestOfNull(value));
    EXPECT_EQ(traceOf(parser), "3 Expected 'null'");
    parser.startScanning("d83dx");
    EXPECT_FALSE(parser.scanUnicodeChar(character));
    EXPECT_EQ(traceOf(parser), "6 Missing low character in surrogate pair");
    EXPECT_FALSE(parser.scanIsAtEnd());
    parser.startScanning("0d8g");
    EXPECT_FALSE(parser.scanHexQuad(unit));
    EXPECT_EQ(unit, u'é');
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
