#include "weibo/json/serializer.h"

#include "weibo/json/double_text.h"
#include "weibo/json/syntax.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace weibo {
namespace {

using Option = WBJsonSerializeOption;

/// What an error calls the value.
QString className(const WBJsonValue &value) {
    if (const auto *unsupported = value.as<QVariant>())
        return unsupported->typeName();
    if (value.as<WBJsonString>())
        return "NSString";
    if (value.as<WBJsonArray>())
        return "WBJsonArray";
    if (value.as<WBJsonDictionary>())
        return "WBJsonDictionary";
    return value.isNull() ? "NSNull" : "NSNumber";
}

/// Only text that has no UTF-8 form is kept as a string variant, and only a map with such a key as
/// a map variant.
bool hasNoUtf8Form(const QVariant &kept) {
    const int type = kept.typeId();
    return type == QMetaType::QString || type == QMetaType::QVariantMap ||
           type == QMetaType::QVariantHash;
}

/// Appends without the sharing checks that `QByteArray` makes each time.
class Output {
public:
    void append(char byte) { *extend(1) = byte; }
    void append(std::string_view bytes) {
        std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
    }
    void appendSpaces(size_t count) { std::memset(extend(count), ' ', count); }
    /// For a writer that knows only how much it may write: `room` bytes to write into, of which
    /// `finish` keeps those before its end.
    char *reserve(size_t room) {
        extend(room);
        m_size -= room;
        return m_data + m_size;
    }
    void finish(const char *end) { m_size = end - m_data; }

    QByteArray take() {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    char *extend(size_t count) {
        if (m_size + count > size_t(m_bytes.size())) {
            m_bytes.resize(2 * (m_size + count));
            m_data = m_bytes.data();
        }
        return m_data + std::exchange(m_size, m_size + count);
    }

    QByteArray m_bytes{256, Qt::Uninitialized};
    char *m_data = m_bytes.data();
    size_t m_size = 0;
};

/// Each `write` is false on failure, which ends the run.
class Writer {
public:
    Writer(WBJsonSerializeOptions options, const WBJsonFormatter &formatter)
        : m_options(options), m_formatter(formatter) {}

    platform::Result<QByteArray> run(const WBJsonValue &value, bool trimQuotes) {
        const auto *text = value.as<WBJsonString>();
        if (!(text && trimQuotes ? writeEscaped(*text) : writeValue(value)))
            return platform::failure(kJsonErrorDomain, -1, m_failure);
        return m_output.take();
    }

private:
    bool fail(const QString &message) {
        m_failure = message;
        return false;
    }

    bool writeValue(const WBJsonValue &value) {
        return std::visit([this](const auto &held) { return write(held); }, value.storage());
    }

    bool writeText(std::string_view text) {
        m_output.append(text);
        return true;
    }

    bool writeNumber(auto number) {
        char digits[32];
        return writeText({digits, std::to_chars(digits, std::end(digits), number).ptr});
    }

    bool write(std::nullptr_t) { return writeText("null"); }
    bool write(bool truth) { return writeText(truth ? "true" : "false"); }
    bool write(qint64 number) { return writeNumber(number); }
    bool write(quint64 number) { return writeNumber(number); }

    bool write(double number) {
        if (!std::isfinite(number)) {
            return fail("Floating point values must be finite.  JSON does not support NaN or "
                        "Infinity.");
        }
        // "%.17g", whatever the locale.
        m_output.finish(writeDouble17(m_output.reserve(kDouble17Room), number));
        return true;
    }

    bool write(const WBJsonString &text) {
        return writeText("\"") && writeEscaped(text) && writeText("\"");
    }

    bool writeEscaped(std::string_view text) {
        for (;;) {
            const size_t verbatim = verbatimLength(text);
            m_output.append(text.substr(0, verbatim));
            text.remove_prefix(verbatim);
            if (text.empty())
                return true;
            if (uchar(text[0]) < 0x80) {
                writeAsciiEscape(text[0]);
                text.remove_prefix(1);
                continue;
            }
            const Utf8Sequence sequence = readUtf8Sequence(text);
            if (!sequence.code)
                return fail("Error converting UTF8.");
            for (const char16_t unit : QChar::fromUcs4(sequence.code))
                writeUnitEscape(unit);
            text.remove_prefix(sequence.length);
        }
    }

    size_t verbatimLength(std::string_view text) const {
        const bool escapesUnicode = m_options.testFlag(Option::EscapeUnicode);
        if (m_options.testFlag(Option::EscapeSlash)) {
            const auto isEscaped = [&](uchar byte) {
                return byte < 0x20 || byte == '"' || byte == '\\' || byte == '/' ||
                       (escapesUnicode && byte >= 0x80);
            };
            return std::ranges::find_if(text, isEscaped) - text.begin();
        }
        return escapesUnicode ? plainLength<NonAscii::Stops>(text)
                              : plainLength<NonAscii::Passes>(text);
    }

    void writeAsciiEscape(char byte) {
        const size_t escape = std::string_view("\"\\/\b\f\n\r\t").find(byte);
        if (escape == std::string_view::npos)
            return writeUnitEscape(byte);
        m_output.append('\\');
        m_output.append("\"\\/bfnrt"[escape]);
    }

    void writeUnitEscape(char16_t unit) {
        m_output.append("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            m_output.append("0123456789abcdef"[unit >> shift & 0xF]);
    }

    bool write(const WBJsonArray &array) {
        return writeContainer('[', ']', array,
                              [this](const WBJsonValue &object) { return writeValue(object); });
    }

    bool write(const WBJsonDictionary &dictionary) {
        if (!m_options.testFlag(Option::Pretty)) {
            return writeContainer('{', '}', dictionary, [this](const WBJsonMember &member) {
                return write(member.key) && writeText(":") && writeValue(member.value);
            });
        }
        QMap<QString, const WBJsonMember *> sorted;
        for (const WBJsonMember &member : dictionary)
            sorted.insert(stringFromUtf8(member.key), &member);
        return writeContainer('{', '}', sorted, [this](const WBJsonMember *member) {
            return write(member->key) && writeText(": ") && writeValue(member->value);
        });
    }

    bool writeContainer(char opening, char closing, const auto &items, auto writeItem) {
        // This also ends a container that holds itself.
        if (++m_depth > kMaxJsonDepth)
            return fail(kJsonTooDeep);
        m_output.append(opening);
        breakLine();
        for (bool first = true; const auto &item : items) {
            if (!std::exchange(first, false)) {
                m_output.append(',');
                breakLine();
            }
            if (!writeItem(item))
                return false;
        }
        --m_depth;
        breakLine();
        m_output.append(closing);
        return true;
    }

    void breakLine() {
        if (m_options.testFlag(Option::Pretty)) {
            m_output.append('\n');
            m_output.appendSpaces(2 * m_depth);
        }
    }

    bool write(const WBJsonUnsupported &kept) {
        const QVariant &unsupported = kept.variant();
        if (hasNoUtf8Form(unsupported))
            return fail(kUnconvertibleText);
        const auto replacement = m_formatter ? m_formatter(unsupported) : std::nullopt;
        if (!replacement)
            return fail(
                QString("Unable to serialize object class %1.").arg(unsupported.typeName()));
        if (const auto *kept = replacement->as<QVariant>(); kept && !hasNoUtf8Form(*kept)) {
            return fail(QString("Unable to serialize object class %1 that was returned by the "
                                "unsupported class formatter.  Original object class was %2.")
                            .arg(className(*replacement), unsupported.typeName()));
        }
        return writeValue(*replacement);
    }

    const WBJsonSerializeOptions m_options;
    const WBJsonFormatter &m_formatter;
    Output m_output;
    int m_depth = 0;
    QString m_failure;
};

} // namespace

platform::Result<QByteArray> WBJsonSerializer::serializeObject(const WBJsonValue &object,
                                                               WBJsonSerializeOptions options,
                                                               WBJsonEncodeOptions encodeOptions,
                                                               const WBJsonFormatter &formatter) {
    const auto expected = [&](const QString &kind) {
        return platform::failure(kJsonErrorDomain, -1,
                                 QString("Unable to serialize object class %1, expected a %2.")
                                     .arg(className(object), kind));
    };
    if (encodeOptions.testFlag(WBJsonEncodeOption::CollectionObj) && !object.as<WBJsonArray>() &&
        !object.as<WBJsonDictionary>())
        return expected("NSArray or NSDictionary");
    const auto *unconvertible = object.as<QVariant>();
    const bool isText = object.as<WBJsonString>() ||
                        (unconvertible && unconvertible->typeId() == QMetaType::QString);
    if (encodeOptions.testFlag(WBJsonEncodeOption::StringObj) && !isText)
        return expected("NSString");
    return Writer(options, formatter)
        .run(object, encodeOptions.testFlag(WBJsonEncodeOption::StringObjTrimQuotes));
}

} // namespace weibo
