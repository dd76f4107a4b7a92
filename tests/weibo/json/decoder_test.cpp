#include "weibo/json/codec.h"

#include "bench/json_shapes.h"

#include "support/environment.h"
#include "weibo/json/syntax.h"
#include "weibo/json/token_cache.h"
#include "weibo/json/tokenizer.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace weibo {
namespace {

using enum WBJsonParseOption;

const QString kUnexpectedToken = "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', "
                                 "'false', 'null', '\"STRING\"', 'NUMBER'.";
const QString kTrailingText = "A valid JSON object was parsed but there were additional "
                              "non-white-space characters remaining.";
const QString kIllegalEscape = "Illegal \\u Unicode escape sequence.";
const QString kIllegalUtf8 = "Illegal UTF8 sequence found in \"\" string.";

QVariantList listOf(const QByteArray &text, WBJsonParseOptions options = {}) {
    const auto value = WBJSONDecoder(options).objectWithData(text);
    EXPECT_TRUE(value) << value.error().description().toStdString();
    return value ? value->toVariant().toList() : QVariantList();
}

platform::Error errorOf(const QByteArray &text, WBJsonParseOptions options = {}) {
    const auto value = WBJSONDecoder(options).objectWithData(text);
    return value ? platform::Error() : value.error();
}

TEST(JsonDecoder, ReadsEveryKindOfValue) {
    const QVariantMap expected{{"list", QVariantList{true, false, QVariant::fromValue(nullptr)}},
                               {"text", "\"\\/\b\f\n\r\t é微博😀"},
                               {"raw", "plain text, then é微博😀 and more plain text"},
                               {"", QVariantMap()},
                               {"marked", QString::fromUtf16(u"a\uFEFFb").mid(1)}};
    EXPECT_EQ(variantFromJSONData(R"( {"list" : [true,false ,null],
        "text":"\"\\\/\b\f\n\r\t \u00E9\u5fae博\ud83d\ude00", "": {}, "marked": "\ufeffb",
        "raw":"plain text, then é微博😀 and more plain text"} )"),
              QVariant(expected));
}

TEST(JsonDecoder, KeepsIntegersExactAndTheSignOfZero) {
    const QVariantList numbers = listOf("[9223372036854775807,-9223372036854775808,"
                                        "18446744073709551615,-0,1.0,-25E-1,5e-324,0e999]");
    const QVariantList expected{std::numeric_limits<qint64>::max(),
                                std::numeric_limits<qint64>::min(),
                                std::numeric_limits<quint64>::max(),
                                -0.0,
                                1.0,
                                -2.5,
                                5e-324,
                                0.0};
    ASSERT_EQ(numbers, expected);
    for (int index = 0; index < numbers.size(); ++index)
        EXPECT_EQ(numbers[index].typeId(), expected[index].typeId()) << index;
    EXPECT_TRUE(std::signbit(numbers[3].toDouble()));
}

TEST(JsonDecoder, ReadsIntegersToTheirLimitsAndRefusesThoseBeyond) {
    // A sum of the digits in 64 bits wraps to zero at every multiple of 2^64; only `-0` itself is
    // the negative zero.
    const QString below = "exceeded the minimum value that could be represented: "
                          "-9223372036854775808.";
    const QString above = "exceeded the maximum value that could be represented: "
                          "18446744073709551615.";
    const struct {
        QByteArray text;
        QVariant value;
        QString error;
    } cases[] = {
        {"-18446744073709551616", {}, below},
        {"-36893488147419103232", {}, below},
        {"-184467440737095516160", {}, below},
        {"-18446744073709551615", {}, below},
        {"-9223372036854775809", {}, below},
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), {}},
        {"-9223372036854775807", std::numeric_limits<qint64>::min() + 1, {}},
        {"-0", -0.0, {}},
        {"-0.0", -0.0, {}},
        {"-0e0", -0.0, {}},
        {"0", qint64(0), {}},
        {"9223372036854775806", std::numeric_limits<qint64>::max() - 1, {}},
        {"9223372036854775807", std::numeric_limits<qint64>::max(), {}},
        {"9223372036854775808", quint64(1) << 63, {}},
        {"18446744073709551614", std::numeric_limits<quint64>::max() - 1, {}},
        {"18446744073709551615", std::numeric_limits<quint64>::max(), {}},
        {"18446744073709551616", {}, above},
        {"36893488147419103232", {}, above},
        {"184467440737095516160", {}, above},
    };
    for (const auto &[text, value, error] : cases) {
        const auto result = WBJSONDecoder().objectWithData('[' + text + ']');
        EXPECT_EQ(bool(result), error.isEmpty()) << text.toStdString();
        if (result) {
            const QVariant number = result->toVariant().toList().value(0);
            EXPECT_EQ(number, value) << text.toStdString();
            EXPECT_EQ(number.typeId(), value.typeId()) << text.toStdString();
            EXPECT_EQ(std::signbit(number.toDouble()), text.startsWith('-')) << text.toStdString();
        } else {
            EXPECT_EQ(result.error().description(), "The value '" + text + "' " + error);
            EXPECT_EQ(result.error().userInfo[kJsonAtIndexKey], 1 + text.size());
        }
    }
}

TEST(JsonDecoder, ReadsRandomNumbersBitForBitAsStrtodDoes) {
    // As writers print them: 17 significant digits, the shortest text, a fixed count of decimals,
    // and digits made up at random with an exponent; across the whole range, subnormals included.
    std::mt19937_64 chance(1);
    const auto digits = [&](int count, bool leading) {
        std::string text;
        for (int index = 0; index < count; ++index)
            text += char('0' + (index == 0 && !leading ? 1 + chance() % 9 : chance() % 10));
        return text;
    };
    const auto randomText = [&]() -> std::string {
        char buffer[64];
        switch (chance() % 4) {
        case 0:
        case 1: {
            double value;
            do {
                value = std::bit_cast<double>(quint64(chance()));
            } while (!std::isfinite(value));
            if (chance() % 2) {
                std::snprintf(buffer, sizeof buffer, "%.17g", value);
                return buffer;
            }
            return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value,
                                                     std::chars_format::general)
                                           .ptr);
        }
        case 2:
            std::snprintf(buffer, sizeof buffer, "%.*f", int(chance() % 18),
                          std::uniform_real_distribution<double>(-180, 180)(chance));
            return buffer;
        default: {
            std::string text = chance() % 2 ? "-" : "";
            const int whole = chance() % 8 ? 1 + chance() % 18 : 0;
            text += whole ? digits(whole, false) : "0";
            if (chance() % 4)
                text += '.' + digits(1 + chance() % 20, true);
            if (chance() % 2) {
                text += "eE"[chance() % 2] + std::string(chance() % 3   ? ""
                                                         : chance() % 2 ? "+"
                                                                        : "-");
                // Within the range of a double, which the refused numbers test beyond.
                text += std::to_string(chance() % (300 - whole));
            }
            return text;
        }
        }
    };
    const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    int doubles = 0;
    for (int document = 0; document < 100; ++document) {
        std::vector<std::string> texts;
        std::string json = "[";
        for (int number = 0; number < 1000; ++number) {
            texts.push_back(randomText());
            json += texts.back() + ',';
        }
        json.back() = ']';
        const QVariantList numbers = listOf(QByteArray::fromStdString(json));
        ASSERT_EQ(numbers.size(), int(texts.size()));
        for (size_t index = 0; index < texts.size(); ++index) {
            const char *text = texts[index].c_str();
            const QVariant &number = numbers[int(index)];
            if (texts[index].find_first_of(".eE") != std::string::npos || texts[index] == "-0") {
                ++doubles;
                ASSERT_EQ(number.typeId(), QMetaType::Double) << text;
                ASSERT_EQ(std::bit_cast<quint64>(number.toDouble()),
                          std::bit_cast<quint64>(strtod_l(text, nullptr, plain)))
                    << text;
            } else if (*text == '-') {
                ASSERT_EQ(number, QVariant(qint64(strtoll(text, nullptr, 10)))) << text;
            } else {
                ASSERT_EQ(number.toULongLong(), strtoull(text, nullptr, 10)) << text;
            }
        }
    }
    freelocale(plain);
    EXPECT_GT(doubles, 90'000);
}

TEST(JsonDecoder, KeepsKeysInOrderAndTheLastOfDuplicates) {
    for (const int count : {3, 3000}) {
        QStringList keys;
        QByteArray text = "{";
        for (int key = count; key > 0; --key) {
            keys.append(QString::number(key));
            text += QString(R"("%1":0,"%1":%1,)").arg(key).toUtf8();
        }
        const auto dictionary = *WBJSONDecoder().objectWithData(text + R"("2":-1})")->dictionary();
        EXPECT_EQ(dictionary.allKeys(), keys);
        EXPECT_EQ(*dictionary.objectForKey("1"), 1);
        EXPECT_EQ(*dictionary.objectForKey("2"), -1);
        EXPECT_FALSE(dictionary.objectForKey("0"));
    }
}

TEST(JsonDecoder, ReportsTheFirstErrorAndWhereItIs) {
    const struct {
        QByteArray text;
        quint64 index;
        QString message;
    } cases[] = {
        {"", 0, "Reached the end of the buffer."},
        {"[1,", 3, "Reached the end of the buffer."},
        {"[[1,", 4, "Internal error: Object == NULL"},
        {"{\"a\":[", 6, "Internal error: Object == NULL."},
        {"  ", 2, kUnexpectedToken},
        {"true", 0, kUnexpectedToken},
        {"\xEF\xBB\xBF[]", 0, kUnexpectedToken},
        {"[/**/]", 1, kUnexpectedToken},
        {"[\f]", 1, kUnexpectedToken},
        {"[truex]", 5, kUnexpectedToken},
        {"[+1]", 1, kUnexpectedToken},
        {"\"a\"", 3, "Expected either '[' or '{'."},
        {"1 ", 1, "Expected either '[' or '{'."},
        {"[] x", 3, kTrailingText},
        {"[1,]", 4, "Unexpected ']'."},
        {"{\"a\":1,}", 8, "Unexpected '}'."},
        {"[,", 2, "Unexpected ','."},
        {"{,", 2, "Unexpected ','."},
        {"[01]", 3, "Unexpected value."},
        {R"({"a":1 "b":2})", 10, "Unexpected string."},
        {"{\"a\" 1}", 6, "Expected ':'."},
        {"{1:2}", 2, "Expected a \"STRING\" or a '}', not '1'"},
        {"{\"a\":1 2}", 8, "Expected a comma or a '}', not '2'"},
        {"{\"a\":}", 6, "Expected a value or a '}', not '}'"},
        {"[1,:", 4, "Expected a value, not ':'"},
        {"[1}", 3, "Expected a comma or a ']', not '}'"},
        {"[1", 2, "Invalid number."},
        {"[-]", 2, "Invalid number."},
        {"[1.]", 3, "Invalid number."},
        {"[1e+]", 4, "Invalid number."},
        {"[1e400]", 6, "The value '1e400' could not be represented as a 'double' due to overflow."},
        {"[1e-400]", 7,
         "The value '1e-400' could not be represented as a 'double' due to underflow."},
        {"[18446744073709551616]", 21,
         "The value '18446744073709551616' exceeded the maximum value that could be represented: "
         "18446744073709551615."},
        {"[-9223372036854775809]", 21,
         "The value '-9223372036854775809' exceeded the minimum value that could be represented: "
         "-9223372036854775808."},
        {"[\"abc", 5, "Invalid string."},
        {"[\"\\u00", 6, "Invalid string."},
        {"[\"a\tb and a long tail\"]", 3, "Invalid character < 0x20 found in string: 0x09."},
        {R"(["\x"])", 3, "Invalid escape sequence found in \"\" string."},
        {R"(["\u00g0"])", 6,
         "Unexpected character found in \\u Unicode escape sequence.  Found 'g', expected "
         "[0-9a-fA-F]."},
        {R"(["\ud83d"])", 8,
         "Required a second \\u Unicode escape sequence following a surrogate \\u Unicode escape "
         "sequence."},
        {R"(["\u0000"])", 8, kIllegalEscape},
        {R"(["\ude00"])", 8, kIllegalEscape},
        {R"(["\ufdd0"])", 8, kIllegalEscape},
        {R"(["\ud83d\u0041"])", 14, kIllegalEscape},
        {R"(["\ud83f\udffe"])", 14, kIllegalEscape},
        {"[\"\xFF\"]", 2, kIllegalUtf8},
        {"[\"\xE0\x9F\xBF\"]", 2, kIllegalUtf8},
        {"[\"\xED\xA0\x80\"]", 2, kIllegalUtf8},
        {"[\"\xEF\xBF\xBE\"]", 2, kIllegalUtf8},
        {"[\"\xF4\x90\x80\x80\"]", 2, kIllegalUtf8},
        {"[\"\xE5\xBE", 2, "End of buffer reached while parsing UTF8 in \"\" string."},
    };
    for (const auto &[text, index, message] : cases) {
        const platform::Error expected{"WBJsonErrorDomain",
                                       -1,
                                       {{"NSLocalizedDescription", message},
                                        {"WBJsonAtIndexKey", index},
                                        {"WBJsonLineNumberKey", 1}}};
        EXPECT_EQ(errorOf(text), expected)
            << text.toStdString() << " at " << errorOf(text).userInfo[kJsonAtIndexKey].toInt();
    }
}

TEST(JsonDecoder, AcceptsWhatJsonAllowsLaidOutAnyWay) {
    // Read as QJsonDocument reads them, once written again.
    const QByteArrayList texts = {
        "[]",
        " {} ",
        "\t[\r\n]\r\n",
        "[ true ,\n false ,\n null ]",
        "[ -1 , 2.5e3 , 0 , -0 ]",
        "{ \"a\" : { \"b\" : [ ] } }",
        "{\"a\"\n:\n1\n,\n\"b\"\r:\r2}",
        "[\"今天 😀 é\", \"a今b天c\", \"今\\n天\\u5929\", \"éèêë\"]",
        "[\"\xEE\x80\x80\xE1\x80\x80\xEC\xBF\xBF\xEF\xBF\xBD\xEF\xB7\x8F\xEF\xB7\xB0\"]",
        "[\"\xED\x9F\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBD\xC2\x80\xC2\x85\xE2\x80\xA8\""
        "]",
        "[\"" + QString(40, QChar(0x5FAE)).toUtf8() + "\", \"" +
            QString("微博 ").repeated(20).toUtf8() + "\"]",
    };
    std::vector<QByteArray> laidOut(texts.begin(), texts.end());
    // Every depth of indentation, so that runs of spaces end at each place in a word and at the
    // end of the input.
    for (int width = 0; width <= 40; ++width) {
        const QByteArray indent(width, ' ');
        laidOut.push_back("{\n" + indent + "\"k\"" + indent.left(width % 3) + ':' + indent + "[\n" +
                          indent + "1" + indent + ",\r\n" + indent + "\"微博\"" + indent + "]\n" +
                          indent + '}' + indent);
    }
    for (const QByteArray &text : laidOut) {
        const auto value = WBJSONDecoder().objectWithData(text);
        ASSERT_TRUE(value) << text.toStdString() << ": "
                           << value.error().description().toStdString();
        const QJsonDocument expected = QJsonDocument::fromJson(text);
        ASSERT_FALSE(expected.isNull()) << text.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(*JSONData(*value)), expected) << text.toStdString();
    }
}

TEST(JsonDecoder, RefusesBadTextInsideRunsAndAfterWhiteSpaceWhereItIs) {
    const struct {
        QByteArray text;
        quint64 index;
        quint64 line;
        QString message;
    } cases[] = {
        // After a run of multi-byte characters, the bad sequence is where the error is.
        {"[\"今天\xFF\"]", 8, 1, kIllegalUtf8},
        {"[\"今\xE5\xA4x\"]", 5, 1, kIllegalUtf8},
        {"[\"今\xEF\xBF\xBE\"]", 5, 1, kIllegalUtf8},
        {"[\"今\xEF\xB7\x90\"]", 5, 1, kIllegalUtf8},
        {"[\"今\xED\xA0\x80\"]", 5, 1, kIllegalUtf8},
        {"[\"今\xE0\x80\x80\"]", 5, 1, kIllegalUtf8},
        {"[\"今\xF4\x90\x80\x80\"]", 5, 1, kIllegalUtf8},
        {"[\"今\x80\"]", 5, 1, kIllegalUtf8},
        {"[\"é\xC3x\"]", 4, 1, kIllegalUtf8},
        {"[\"é\xC0\x80\"]", 4, 1, kIllegalUtf8},
        {"[\"今天 \xE5\xA4", 9, 1, "End of buffer reached while parsing UTF8 in \"\" string."},
        {"[\"今天\n\"]", 8, 1, "Invalid character < 0x20 found in string: 0x0a."},
        // White space ends where a byte that is not white space stands, on its line.
        {"[\n        x]", 10, 2, kUnexpectedToken},
        {"[\n    \f1]", 6, 2, kUnexpectedToken},
        {QByteArray("[        \0]", 11), 9, 1, kUnexpectedToken},
        {"[\r\n\r\n  \xEF\xBB\xBF]", 7, 3, kUnexpectedToken},
        {"[\n\t1,\r\n    \"今\xFF\"]", 15, 3, kIllegalUtf8},
        {"{\n  \"a\"\n  \n  1}", 14, 4, "Expected ':'."},
        {"{\n  \"a\": 1\n  ,\n  }", 18, 4, "Unexpected '}'."},
        {"[\n  1\n  \n  2]", 12, 4, "Unexpected value."},
        {"[\n  1,\n  ", 9, 3, kUnexpectedToken},
        {"{\n  \"a\" : 1\n", 12, 3, kUnexpectedToken},
        {"[1]\n    \n    x", 13, 3, kTrailingText},
    };
    for (const auto &[text, index, line, message] : cases) {
        const platform::Error expected{"WBJsonErrorDomain",
                                       -1,
                                       {{"NSLocalizedDescription", message},
                                        {"WBJsonAtIndexKey", index},
                                        {"WBJsonLineNumberKey", line}}};
        const platform::Error error = errorOf(text);
        EXPECT_EQ(error, expected)
            << text.toStdString() << " at " << error.userInfo[kJsonAtIndexKey].toInt() << ", line "
            << error.userInfo[kJsonLineNumberKey].toInt() << ": "
            << error.description().toStdString();
    }
}

TEST(JsonDecoder, ReadsOrRefusesEachSpecialSequenceWhereverItLiesInAString) {
    // Plain text and CJK are scanned many bytes at a time, so each sequence is placed at every
    // byte of such a block, behind ASCII and behind CJK, with plain text after it to the end.
    const QString illegal = kIllegalUtf8;
    const struct {
        QByteArray bytes;
        QString value;
        QString error;
        /// Where in `bytes` the error is.
        qsizetype at = 0;
    } cases[] = {
        {"\\n", "\n", {}},
        {"\\\"", "\"", {}},
        {"\\ud83d\\ude00", "\U0001F600", {}},
        {"\x7F", "\x7F", {}},
        {"\xC3\xA9", "\u00E9", {}},
        {"\xE5\xBE\xAE\xE5\x8D\x9A", "\u5FAE\u535A", {}},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEF\xBF\xBD", "\u0800\uD7FF\uFFFD", {}},
        {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBD", "\U0001F600\U0010FFFD", {}},
        {"\x1F", {}, "Invalid character < 0x20 found in string: 0x1f."},
        {QByteArray(1, '\0'), {}, "Invalid character < 0x20 found in string: 0x00."},
        {"\xC0\x80", {}, illegal},
        {"\xE0\x80\xAF", {}, illegal},
        {"\xF0\x80\x80\xAF", {}, illegal},
        {"\xED\xA0\x80", {}, illegal},
        {"\xED\xBF\xBF", {}, illegal},
        {"\xF4\x90\x80\x80", {}, illegal},
        {"\xF5\x80\x80\x80", {}, illegal},
        {"\xEF\xBF\xBE", {}, illegal},
        {"\xEF\xB7\x90", {}, illegal},
        {"\x80", {}, illegal},
        {"\xE5\xBE!", {}, illegal},
        {"\xE5\xBE\xAE\xE5\xBE!", {}, illegal, 3},
    };
    for (int offset = 0; offset < 32; ++offset) {
        for (const QString &before : {QString(offset, 'a'), QString(offset, QChar(0x5FAE))}) {
            const QByteArray head = "[\"" + before.toUtf8();
            const QString after = "then plain text";
            const auto where = [&](const QByteArray &text) {
                return text.toStdString() + " at " + std::to_string(head.size());
            };
            for (const auto &[bytes, value, error, at] : cases) {
                const QByteArray text = head + bytes + after.toUtf8() + "\"]";
                // Exactly as long as the text, so that a read beyond it is seen.
                const auto result =
                    WBJSONDecoder().objectWithData(std::vector<char>(text.begin(), text.end()));
                if (error.isEmpty()) {
                    ASSERT_TRUE(result) << where(text);
                    EXPECT_EQ(result->toVariant(), QVariantList{before + value + after})
                        << where(text);
                    continue;
                }
                ASSERT_FALSE(result) << where(text);
                EXPECT_EQ(result.error().description(), error) << where(text);
                EXPECT_EQ(result.error().userInfo[kJsonAtIndexKey], quint64(head.size() + at))
                    << where(text);
            }
            // A string, or a character, that the input ends inside of.
            for (const QByteArray &end :
                 {QByteArray(), QByteArray("\xE5\xBE"), QByteArray("\xF0\x9F\x98")}) {
                const QByteArray text = head + end;
                const auto result =
                    WBJSONDecoder().objectWithData(std::vector<char>(text.begin(), text.end()));
                ASSERT_FALSE(result) << where(text);
                EXPECT_EQ(result.error().description(),
                          end.isEmpty()
                              ? "Invalid string."
                              : "End of buffer reached while parsing UTF8 in \"\" string.")
                    << where(text);
                EXPECT_EQ(result.error().userInfo[kJsonAtIndexKey], quint64(head.size()))
                    << where(text);
            }
        }
    }
}

TEST(JsonDecoder, CountsLines) {
    const auto lineOf = [](const QByteArray &text, WBJsonParseOptions options = {}) {
        return errorOf(text, options).userInfo[kJsonLineNumberKey].toInt();
    };
    EXPECT_EQ(lineOf("[1]\r\nx"), 2);
    EXPECT_EQ(lineOf("[\n\r\r\n x"), 4);
    EXPECT_EQ(lineOf("[// a\n/* b\r\n c */ x", AllowComments), 3);
    EXPECT_EQ(lineOf("[\u0085\u2028\u2029x", UnicodeLineBreaks), 4);
    EXPECT_EQ(lineOf("[\u2028x"), 1);
    // A carriage return and a line feed are one break wherever they are skipped, a lone one at the
    // very end is one too, and a break inside a string is none.
    EXPECT_EQ(lineOf("[// a\r\n x", AllowComments), 2);
    EXPECT_EQ(lineOf("{\"a\":\r\n1,\r", AllowComments), 3);
    EXPECT_EQ(lineOf("[1,\n"), 2);
    EXPECT_EQ(lineOf("[\"\u2028\\n\u0085\" x", UnicodeLineBreaks), 1);
}

TEST(JsonDecoder, OptionsLoosenIt) {
    EXPECT_EQ(listOf("/*/ */[1, // 2,\n 3] /* open", AllowComments), (QVariantList{1, 3}));
    EXPECT_EQ(listOf("[1] x", AllowTrailingText), QVariantList{1});
    EXPECT_EQ(listOf(R"(["\u0000\ud83dx\ud83d\n\ud83d\u0041!"])", ReplaceInvalidUnicode),
              QVariantList{"\uFFFD\uFFFDx\uFFFD\n\uFFFD!"});
    EXPECT_EQ(listOf("[\"\xE5\xBEx\xC0\x80\x80y\"]", ReplaceInvalidUnicode),
              QVariantList{"\uFFFDx\uFFFD\uFFFDy"});
    EXPECT_THROW(WBJSONDecoder(WBJsonParseOptions::fromInt(16)), std::invalid_argument);
}

TEST(JsonDecoder, SurvivesHugeDepthAndHugeNumbers) {
    EXPECT_EQ(listOf(QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']')).size(), 1);
    EXPECT_EQ(errorOf(QByteArray(100'000, '[')).description(), kJsonTooDeep);
    EXPECT_EQ(errorOf(QByteArray("{\"a\":").repeated(100'000)).description(), kJsonTooDeep);

    const QByteArray digits(10'000'000, '3');
    EXPECT_TRUE(errorOf('[' + digits + ']').description().endsWith(": 18446744073709551615."));
    EXPECT_EQ(listOf("[0." + digits + ']'), QVariantList{1.0 / 3});
}

TEST(JsonDecoder, DamagedTextGivesAnErrorOrAValueThatSurvivesEncoding) {
    const std::string sound = R"({"a":[1,-2.5e3,true,null],/*c*/"é😀":"\ud83d\ude00\n微博","b":{}})";
    std::mt19937 chance(9);
    for (int round = 0; round < 5000; ++round) {
        // Exactly as long as the text, so that a read beyond it is seen.
        std::vector<char> text(sound.begin(), sound.end() - (round % 2 ? chance() % 60 : 0));
        text[chance() % text.size()] = char(chance());
        const auto value =
            WBJSONDecoder(WBJsonParseOptions::fromInt(chance() % 16)).objectWithData(text);
        if (!value) {
            ASSERT_LE(value.error().userInfo[kJsonAtIndexKey].toULongLong(), text.size());
            continue;
        }
        ASSERT_EQ(variantFromJSONData(*JSONData(*value)), value->toVariant());
    }
}

TEST(JsonEntryPoints, OnlyImmutableDataMayBeEmpty) {
    EXPECT_EQ(objectFromJSONData({}).value(), std::nullopt);
    EXPECT_FALSE(objectFromJSONData(" "));
    EXPECT_FALSE(variantFromJSONData({}).isValid());
    for (const auto &result :
         {mutableObjectFromJSONData({}), objectFromJSONString({}), mutableObjectFromJSONString({})})
        EXPECT_EQ(result.error().description(), "Reached the end of the buffer.");
}

TEST(JsonTokenCache, SharesEqualValuesAndEvictsTheFirstOfFourProbes) {
    WBJsonTokenCache cache;
    int made = 0;
    const auto lookup = [&](quint64 hash, std::string_view text) -> WBJsonTokenCache::Item & {
        return cache.lookup(hash, text, WBJsonValueType::String, [&] {
            ++made;
            return WBJsonValue(text);
        });
    };
    // Worked out by hand from the fold of the single byte 'a'.
    EXPECT_EQ(WBJsonTokenCache::stringHash("a"), (46290351593ull ^ 2675));
    WBJsonTokenCache::Item *first = &lookup(7, "k0");
    first->keyHash = 42;
    EXPECT_EQ(&lookup(7, "k0"), first);
    EXPECT_EQ(first->keyHash, 42u);
    EXPECT_EQ(made, 1);
    // Same hash and size: four probes hold four values, and the fifth takes the first probe's slot.
    // Each probe steps from the home slot by a multiple of the size and the kind, plus 3.
    for (const ptrdiff_t step : {1, 2, 3})
        EXPECT_EQ(&lookup(7, "k" + std::to_string(step)) - first, step * (2 + 5 + 3)) << step;
    lookup(7, "k4");
    EXPECT_EQ(made, 5);
    EXPECT_EQ(*first->object.as<WBJsonString>(), "k4");
    EXPECT_EQ(first->keyHash, 0u);
    lookup(7, "k1");
    EXPECT_EQ(made, 5);
    lookup(7, "k0");
    EXPECT_EQ(made, 6);
    cache.clear();
    lookup(7, "k1");
    EXPECT_EQ(made, 7);
}

TEST(JsonTokenCache, TellsApartStringsOfOneHashThatDifferInAnyByte) {
    WBJsonTokenCache cache;
    for (size_t size = 1; size <= 18; ++size) {
        const std::string text(size, 'a');
        for (size_t place = 0; place < size; ++place) {
            std::string other = text;
            other[place] = 'b';
            bool made = false;
            cache.clear();
            cache.lookup(1, text, WBJsonValueType::String, [&] { return WBJsonValue(text); });
            const WBJsonTokenCache::Item &item =
                cache.lookup(1, other, WBJsonValueType::String, [&] {
                    made = true;
                    return WBJsonValue(other);
                });
            EXPECT_TRUE(made) << size << ", " << place;
            EXPECT_EQ(*item.object.as<WBJsonString>(), other);
        }
    }
}

TEST(JsonTokenCache, AStringIsHashedAsItsDecodedBytes) {
    // Folded while the text is read, in runs around escapes and multi-byte characters.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("a")", "a"},
        {R"("twelve bytes")", "twelve bytes"},
        {R"("a\nb\u00e9\ud83d\ude00 then more than eight")",
         "a\nb\u00e9\U0001F600 then more than eight"},
        {"\"\xE5\xBE\xAE\xE5\x8D\x9A \xF0\x9F\x98\x80 weibo\"", "\u5FAE\u535A \U0001F600 weibo"},
        {R"("\"\\\/\b\f\r\t")", "\"\\/\b\f\r\t"},
    };
    for (const auto &[json, text] : cases) {
        JsonTokenizer tokens(json, {});
        ASSERT_EQ(tokens.next(), JsonTokenizer::Token::String) << json;
        EXPECT_EQ(tokens.string(), text) << json;
        EXPECT_EQ(tokens.stringHash(), WBJsonTokenCache::stringHash(text)) << json;
    }
}

TEST(JsonTokenCache, HashesFoldEveryByteOfTheValueAfterAStartForItsKind) {
    const auto fold = [](quint64 hash, const void *bytes, size_t size) {
        for (size_t index = 0; index < size; ++index) {
            const uchar byte = static_cast<const uchar *>(bytes)[index];
            hash = ((hash * 33 + byte) - 29) ^ (hash >> 19);
        }
        return hash;
    };
    constexpr quint64 start = 1402737925;
    const std::string text = "seventeen bytes, then three";
    EXPECT_EQ(WBJsonTokenCache::stringHash(text), fold(start, text.data(), text.size()));

    WBJsonTokenCache cache;
    const auto hashOf = [&](auto number, WBJsonValueType type) {
        return cache.lookupNumber(number, type, [&] { return WBJsonValue(number); }).hash;
    };
    const qint64 negative = -2;
    const quint64 positive = 300;
    const double fraction = -0.5;
    EXPECT_EQ(hashOf(negative, WBJsonValueType::LongLong),
              fold(start + 7 + quint64(negative), &negative, 8));
    EXPECT_EQ(hashOf(positive, WBJsonValueType::UnsignedLongLong),
              fold(start + 11 + positive, &positive, 8));
    EXPECT_EQ(hashOf(fraction, WBJsonValueType::Double), fold(start + 13, &fraction, 8));
}

TEST(JsonDecoder, OneDecoderGivesEveryDocumentWhatAFreshOneWould) {
    // Values that differ only in their kind, sign or bytes must not be taken for one another.
    const QByteArray kinds = R"([0,-0,0.0,"0",1,1.0,"1",-1,9223372036854775808,{"1":1,"0":0.0}])";
    QByteArray wide = "{";
    for (int key = 0; key < 3000; ++key)
        wide += QString(R"("k%1":[%1,"v%1",%1.5],)").arg(key % 1500).toUtf8();
    wide += R"("":""})";
    WBJSONDecoder decoder;
    for (const QByteArray &text : {kinds, wide, kinds, wide}) {
        const auto shared = decoder.objectWithData(text);
        const auto fresh = WBJSONDecoder().objectWithData(text);
        ASSERT_TRUE(shared && fresh);
        EXPECT_EQ(*shared, *fresh);
        EXPECT_EQ(shared->toVariant(), fresh->toVariant());
    }
    const QVariantList values = decoder.objectWithData(kinds)->toVariant().toList();
    const QList<int> types = {QMetaType::LongLong, QMetaType::Double,   QMetaType::Double,
                              QMetaType::QString,  QMetaType::LongLong, QMetaType::Double,
                              QMetaType::QString,  QMetaType::LongLong, QMetaType::ULongLong};
    for (int index = 0; index < types.size(); ++index)
        EXPECT_EQ(values[index].typeId(), types[index]) << index;
    EXPECT_TRUE(std::signbit(values[1].toDouble()));
    EXPECT_FALSE(std::signbit(values[2].toDouble()));
    decoder.clearCache();
    EXPECT_EQ(*decoder.objectWithData(wide), *WBJSONDecoder().objectWithData(wide));
}

TEST(JsonDecoder, OneDecoderSharesEachKeyAndTextAcrossDocumentsAndAFreshOneDoesNot) {
    const QByteArray text = R"([{"Road":"name","long key of a road":1},"Road"])";
    const auto partsOf = [](const WBJsonValue &tree) {
        const WBJsonArray array = *tree.array();
        auto member = array.objectAtIndex(0).dictionary()->begin();
        const WBJsonString name = (*member).key;
        const WBJsonString value = *array.objectAtIndex(1).as<WBJsonString>();
        const WBJsonString longKey = (*++member).key;
        return std::tuple(name, value, longKey);
    };
    WBJSONDecoder decoder;
    const auto [name, value, longKey] = partsOf(*decoder.objectWithData(text));
    // The key and the text are one string of the cache, which the tree holds on to.
    EXPECT_TRUE(name.isSameCopy(value));
    decoder.clearCache();
    const auto [againName, againValue, againLongKey] = partsOf(*decoder.objectWithData(text));
    EXPECT_FALSE(againName.isSameCopy(name));
    EXPECT_EQ(againName, name);
    EXPECT_TRUE(std::get<2>(partsOf(*decoder.objectWithData(text))).isSameCopy(againLongKey));

    const auto [onceName, onceValue, onceLongKey] = partsOf(*objectFromJSONData(text).value());
    EXPECT_TRUE(onceName.isSameCopy(onceValue));
    EXPECT_FALSE(std::get<2>(partsOf(*objectFromJSONData(text).value())).isSameCopy(onceLongKey));
    EXPECT_EQ(onceLongKey, "long key of a road");
}

TEST(JsonDecoder, OneDecoderGivesRandomDocumentsWhatFreshOnesWould) {
    // Tokens that share bytes, bits or decoded text with another of a different kind or text, and
    // enough distinct ones in each document that slots are taken over again and again.
    const QByteArrayList numbers = QByteArray("0 -0 0.0 0e0 1 1.0 1e0 -1 18446744073709551615 "
                                              "9223372036854775808 -9223372036854775808 5e-324 "
                                              "4.9406564584124654e-324")
                                       .split(' ');
    const QByteArrayList strings =
        QByteArray(R"("1"|"a/b"|"a\/b"|"\u00e9"|"é"|"\ud83d\ude00"|""|"k"|"k "|"\n"|)"
                   R"("a long text of more than eight")")
            .split('|');
    std::mt19937 chance(17);
    const auto pick = [&](size_t count) { return chance() % count; };
    // Keys and values come from the same texts.
    const auto text = [&] { return QString(R"("v%1")").arg(pick(3000)).toUtf8(); };
    const std::function<QByteArray(int)> value = [&](int depth) -> QByteArray {
        const size_t kind = pick(depth < 4 ? 8 : 6);
        if (kind < 2)
            return numbers[pick(numbers.size())];
        if (kind < 4)
            return strings[pick(strings.size())];
        if (kind == 4)
            return text();
        if (kind == 5)
            return QByteArray::number(qint64(pick(3000)) - 1500);
        const bool object = kind == 7;
        QByteArray members = object ? "{" : "[";
        // Some objects are wide enough to be looked up through their keys' hashes.
        for (size_t member = pick(object && depth == 1 ? 30 : 9); member > 0; --member) {
            if (object)
                members += (pick(2) ? strings[pick(strings.size())] : text()) + ':';
            members += value(depth + 1) + (member > 1 ? "," : "");
        }
        return members + (object ? "}" : "]");
    };

    WBJSONDecoder decoder;
    for (int round = 0; round < 300; ++round) {
        QByteArray document = "[";
        for (int member = 0; member < 40; ++member)
            document += value(1) + ',';
        document += "{}]";
        const auto shared = decoder.objectWithData(document);
        const auto fresh = WBJSONDecoder().objectWithData(document);
        ASSERT_TRUE(shared && fresh) << document.toStdString();
        // Equality tells the kinds of numbers apart, the text the sign of zero and the key order.
        ASSERT_EQ(*shared, *fresh) << document.toStdString();
        ASSERT_EQ(*JSONData(*shared), *JSONData(*fresh)) << document.toStdString();
        if (round % 100 == 99)
            decoder.clearCache();
    }
}

TEST(JsonDecoder, RepliesOfEveryShapeComeBackUnchanged) {
    WBJSONDecoder decoder;
    for (const bench::JsonShape &shape : bench::jsonShapes() + bench::indentedJsonShapes()) {
        const auto tree = decoder.objectWithData(shape.text);
        ASSERT_TRUE(tree) << shape.name.toStdString();
        const auto text = JSONData(*tree);
        ASSERT_TRUE(text) << shape.name.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(*text), QJsonDocument::fromJson(shape.text))
            << shape.name.toStdString();
        EXPECT_EQ(*WBJSONDecoder().objectWithData(*text), *tree) << shape.name.toStdString();
    }
}

} // namespace
} // namespace weibo
