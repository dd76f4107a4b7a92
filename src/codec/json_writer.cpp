#include "codec/json_writer.h"

#include "codec/decimal.h"
#include "platform/data/text.h"
#include "platform/log.h"

#include <algorithm>

namespace codec {
namespace {

bool isArray(const QVariant &value) {
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

template <typename Dictionary>
JsonMembers membersOf(const Dictionary &dictionary) {
    JsonMembers object;
    object.members.reserve(dictionary.size());
    for (auto member = dictionary.begin(); member != dictionary.end(); ++member)
        object.members.emplaceBack(member.key(), member.value());
    return object;
}

std::optional<JsonMembers> asDictionary(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantMap)
        return membersOf(value.toMap());
    if (value.typeId() == QMetaType::QVariantHash)
        return membersOf(value.toHash());
    return platform::valueAs<JsonMembers>(value);
}

std::optional<QVariant> proxiedValue(const QVariant &value) {
    const auto proxy = platform::valueAs<JsonProxy>(value);
    if (!proxy || !proxy->proxyForJson)
        return std::nullopt;
    return proxy->proxyForJson();
}

/// The text of null, a boolean or a number. JSON has none for an infinity or a NaN.
std::optional<QString> literalOf(const QVariant &value) {
    if (value.typeId() == QMetaType::Nullptr)
        return "null";
    if (platform::isNumber(value) && qIsFinite(value.toDouble()))
        return value.toString();
    if (const auto decimal = platform::valueAs<Decimal>(value))
        return decimal->text();
    return std::nullopt;
}

bool needsEscape(QChar character) {
    return character.unicode() < 0x20 || character == '"' || character == '\\';
}

} // namespace

std::optional<QString> JsonWriter::stringWithObject(const QVariant &value) {
    if (isArray(value) || asDictionary(value))
        return stringWithFragment(value);
    if (const auto proxied = proxiedValue(value)) {
        if (auto json = stringWithObject(*proxied))
            return json;
    }
    clearErrorTrace();
    addError(JsonError::NotACollection, "Not valid type for JSON");
    return std::nullopt;
}

std::optional<QString> JsonWriter::stringWithFragment(const QVariant &value) {
    beginConversion();
    QString json;
    json.reserve(128);
    if (!appendValue(value, json))
        return std::nullopt;
    return json;
}

bool JsonWriter::appendValue(const QVariant &value, QString &json) {
    if (value.typeId() == QMetaType::QString)
        return appendString(value.toString(), json);
    if (const auto literal = literalOf(value)) {
        json += *literal;
        return true;
    }
    if (isArray(value))
        return appendArray(value.toList(), json);
    if (auto dictionary = asDictionary(value))
        return appendDictionary(std::move(*dictionary), json);
    if (const auto proxied = proxiedValue(value))
        return appendValue(*proxied, json);
    return addError(JsonError::UnsupportedValue,
                    QString("JSON serialisation not supported for %1")
                        .arg(value.isValid() ? value.typeName() : "(null)"));
}

bool JsonWriter::appendArray(const QVariantList &elements, QString &json) {
    if (!descend())
        return false;
    json += '[';
    for (const QVariant &element : elements) {
        if (&element != &elements.first())
            json += ',';
        indent(json);
        if (!appendValue(element, json))
            return false;
    }
    ascend();
    if (!elements.isEmpty())
        indent(json);
    json += ']';
    return true;
}

bool JsonWriter::appendDictionary(JsonMembers dictionary, QString &json) {
    if (!descend())
        return false;
    if (sortKeys) {
        std::stable_sort(
            dictionary.members.begin(), dictionary.members.end(),
            [](const auto &a, const auto &b) { return a.first.toString() < b.first.toString(); });
    }
    json += '{';
    bool first = true;
    for (const auto &[key, value] : std::as_const(dictionary.members)) {
        if (!std::exchange(first, false))
            json += ',';
        indent(json);
        if (key.typeId() != QMetaType::QString)
            return addError(JsonError::UnsupportedValue, "JSON object key must be string");
        appendString(key.toString(), json);
        json += humanReadable ? " : " : ":";
        if (!appendValue(value, json)) {
            return addError(JsonError::UnsupportedValue,
                            QString("Unsupported value for key %1 in object").arg(key.toString()));
        }
    }
    ascend();
    if (!first)
        indent(json);
    json += '}';
    return true;
}

bool JsonWriter::appendString(const QString &text, QString &json) {
    constexpr std::u16string_view characters = u"\"\\\b\f\n\r\t";
    constexpr std::u16string_view letters = u"\"\\bfnrt";

    json += '"';
    for (auto position = text.begin(); position != text.end(); ++position) {
        const auto runEnd = std::find_if(position, text.end(), needsEscape);
        json += QStringView(position, runEnd);
        position = runEnd;
        if (position == text.end())
            break;
        json += '\\';
        if (const size_t index = characters.find(position->unicode()); index != characters.npos)
            json += QChar(letters[index]);
        else
            json += QString::asprintf("u%04x", position->unicode());
    }
    json += '"';
    return true;
}

void JsonWriter::indent(QString &json) const {
    if (humanReadable)
        json += '\n' + QString(2 * depth(), ' ');
}

std::optional<QString> JSONFragment(const QVariant &value) {
    JsonWriter writer;
    auto json = writer.stringWithFragment(value);
    if (!json)
        platform::log("-JSONFragment failed. Error trace is: " + writer.errorTraceText());
    return json;
}

} // namespace codec
