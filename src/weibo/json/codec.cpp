#include "weibo/json/codec.h"

#include "weibo/json/syntax.h"

namespace weibo {
namespace {

using platform::Result;

QString textOf(const QByteArray &utf8) {
    return stringFromUtf8({utf8.constData(), size_t(utf8.size())});
}

} // namespace

Result<std::optional<WBJsonValue>> objectFromJSONData(const QByteArray &data,
                                                      WBJsonParseOptions options) {
    if (data.isEmpty())
        return std::nullopt;
    return WBJSONDecoder::decodeOnce(data, options).map([](WBJsonValue object) {
        return std::optional(std::move(object));
    });
}

Result<WBJsonValue> mutableObjectFromJSONData(const QByteArray &data, WBJsonParseOptions options) {
    return WBJSONDecoder::decodeOnce(data, options, Mutability::Mutable);
}

Result<WBJsonValue> objectFromJSONString(const QString &text, WBJsonParseOptions options) {
    if (hasLoneSurrogate(text))
        return platform::failure(kJsonErrorDomain, -1, kUnconvertibleText);
    return WBJSONDecoder::decodeOnce(text.toUtf8(), options);
}

Result<WBJsonValue> mutableObjectFromJSONString(const QString &text, WBJsonParseOptions options) {
    if (hasLoneSurrogate(text))
        return platform::failure(kJsonErrorDomain, -1, kUnconvertibleText);
    return mutableObjectFromJSONData(text.toUtf8(), options);
}

Result<QByteArray> JSONData(const WBJsonValue &collection, WBJsonSerializeOptions options,
                            const WBJsonFormatter &formatter) {
    return WBJsonSerializer::serializeObject(collection, options, WBJsonEncodeOption::CollectionObj,
                                             formatter);
}

Result<QString> JSONString(const WBJsonValue &collection, WBJsonSerializeOptions options,
                           const WBJsonFormatter &formatter) {
    return JSONData(collection, options, formatter).map(textOf);
}

Result<QByteArray> JSONData(const QString &text, WBJsonSerializeOptions options,
                            bool includeQuotes) {
    WBJsonEncodeOptions encodeOptions = WBJsonEncodeOption::StringObj;
    encodeOptions.setFlag(WBJsonEncodeOption::StringObjTrimQuotes, !includeQuotes);
    return WBJsonSerializer::serializeObject(text, options, encodeOptions);
}

Result<QString> JSONString(const QString &text, WBJsonSerializeOptions options,
                           bool includeQuotes) {
    return JSONData(text, options, includeQuotes).map(textOf);
}

QVariant variantFromJSONData(const QByteArray &data) {
    const auto object = WBJSONDecoder::decodeOnce(data);
    return object ? object->toVariant() : QVariant();
}

std::optional<QString> JSONStringFromVariant(const QVariant &collection) {
    const auto text = JSONString(WBJsonValue::fromVariant(collection));
    return text ? std::optional(*text) : std::nullopt;
}

} // namespace weibo
