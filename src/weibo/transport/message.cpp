#include "weibo/transport/message.h"

#include "platform/pictures/picture.h"

namespace weibo {
namespace {

using platform::valueAs;

constexpr qsizetype kMaxImageBytes = 10 << 20;
constexpr qsizetype kMaxThumbnailBytes = 32 << 10;
constexpr qsizetype kMaxLinkLength = 255;
constexpr qsizetype kMaxTextLength = 1024;
constexpr qint64 kMaxWords = 140;

const QString kMessageClass = "WBMessageObject";
const QString kOrderClass = "WBOrderObject";

std::shared_ptr<WBBaseMediaObject> makeMediaObject(const Text &className) {
    const std::shared_ptr<WBBaseMediaObject> candidates[] = {
        std::make_shared<WBBaseMediaObject>(), std::make_shared<WBWebpageObject>(),
        std::make_shared<WBMusicObject>(), std::make_shared<WBVideoObject>()};
    for (const auto &candidate : candidates) {
        if (candidate->className() == className)
            return candidate;
    }
    return nullptr;
}

template <typename T>
void codeNested(const FieldCoder &code, const QString &key, std::optional<T> &field,
                QVariantMap (*store)(const T &), std::optional<T> (*load)(const QVariantMap &)) {
    std::optional<QVariantMap> dictionary;
    if (field)
        dictionary = store(*field);
    code(key, dictionary);
    if (code.isLoading())
        field = load(dictionary.value_or(QVariantMap()));
}

} // namespace

QImage WBImageObject::image() const {
    return imageData ? platform::decodeImage(*imageData) : QImage();
}

Complaint WBImageObject::validate() const {
    if (isAbsentOrLongerThan(imageData, kMaxImageBytes))
        return "消息的图片内容中，图片数据不能为空并且大小不能超过10M";
    return std::nullopt;
}

QVariantMap WBImageObject::dictionaryWithImageObject(const WBImageObject &object) {
    QVariantMap dictionary;
    platform::insertIfPresent(dictionary, "imageData", object.imageData);
    return dictionary;
}

std::optional<WBImageObject>
WBImageObject::imageObjectWithDictionary(const QVariantMap &dictionary) {
    const auto data = valueAs<QByteArray>(dictionary.value("imageData"));
    return data ? std::optional(WBImageObject{data}) : std::nullopt;
}

Complaint WBBaseMediaObject::validate() const {
    const auto [kind, urls] = const_cast<WBBaseMediaObject *>(this)->links();
    if (urls.isEmpty())
        return "不能直接发送 WBBaseMediaObject 类型的多媒体对象";
    if (isAbsentOrLongerThan(objectID, kMaxLinkLength))
        return "多媒体对象ID不能为空且长度不能超过255";
    if (isAbsentOrLongerThan(title, kMaxTextLength))
        return "多媒体内容中标题不能为空且长度不能大于1K";
    if (isLongerThan(description, kMaxTextLength))
        return "多媒体内容中描述长度不能大于1K";
    if (isLongerThan(thumbnailData, kMaxThumbnailBytes))
        return "多媒体内容中缩略图大小不能大于32K";
    if (isLongerThan(scheme, kMaxLinkLength))
        return "多媒体点击打开第三方应用的scheme长度不能大于255";
    if (isAbsentOrLongerThan(*urls.first().second, kMaxLinkLength))
        return QString("%1多媒体内容的%2不能为空并且长度不能超过255").arg(kind, urls.first().first);
    for (const auto &[key, url] : urls) {
        if (isLongerThan(*url, kMaxLinkLength))
            return QString("%1多媒体内容的%2长度不能超过255").arg(kind, key);
    }
    return std::nullopt;
}

void WBBaseMediaObject::codeFields(const FieldCoder &code) {
    code("objectID", objectID);
    code("title", title);
    code("description", description);
    code("thumbnailData", thumbnailData);
    code("scheme", scheme);
    for (const auto &[key, url] : links().urls)
        code(key, *url);
}

QVariantMap WBBaseMediaObject::dictionaryWithMediaObject(const WBBaseMediaObject &object) {
    QVariantMap dictionary{{kClassKey, object.className()}};
    // Storing only reads the fields.
    const_cast<WBBaseMediaObject &>(object).codeFields(FieldCoder::storingTo(dictionary));
    return dictionary;
}

std::shared_ptr<WBBaseMediaObject>
WBBaseMediaObject::mappedMediaObjectWithDictionary(const QVariantMap &dictionary) {
    const auto object = makeMediaObject(valueAs<QString>(dictionary.value(kClassKey)));
    if (object)
        object->codeFields(FieldCoder::loadingFrom(dictionary));
    return object;
}

WBBaseMediaObject::Links WBWebpageObject::links() {
    return {"Webpage", {{"webpageUrl", &webpageUrl}}};
}

WBBaseMediaObject::Links WBMusicObject::links() {
    return {"Music",
            {{"musicUrl", &musicUrl},
             {"musicLowBandUrl", &musicLowBandUrl},
             {"musicStreamUrl", &musicStreamUrl},
             {"musicLowBandStreamUrl", &musicLowBandStreamUrl}}};
}

WBBaseMediaObject::Links WBVideoObject::links() {
    return {"Video",
            {{"videoUrl", &videoUrl},
             {"videoLowBandUrl", &videoLowBandUrl},
             {"videoStreamUrl", &videoStreamUrl},
             {"videoLowBandStreamUrl", &videoLowBandStreamUrl}}};
}

Complaint WBMessageObject::validate() const {
    if (!text && !imageObject && !mediaObject)
        return "消息中文本内容、图片内容和多媒体内容必须至少有一项不能为空";
    if (imageObject && mediaObject)
        return "消息中图片内容和多媒体内容不能共存";
    if (text && wordCount(*text) > kMaxWords)
        return "消息文本内容长度必须小于140个汉字";
    if (imageObject)
        return imageObject->validate();
    return mediaObject ? mediaObject->validate() : std::nullopt;
}

QVariantMap WBMessageObject::dictionaryWithMessage(const WBMessageObject &message) {
    QVariantMap dictionary{{kClassKey, kMessageClass}};
    platform::insertIfPresent(dictionary, "text", message.text);
    if (const auto &image = message.imageObject)
        dictionary.insert("imageObject", WBImageObject::dictionaryWithImageObject(*image));
    if (const auto &media = message.mediaObject)
        dictionary.insert("mediaObject", WBBaseMediaObject::dictionaryWithMediaObject(*media));
    return dictionary;
}

std::optional<WBMessageObject>
WBMessageObject::messageWithDictionary(const QVariantMap &dictionary) {
    const Text text = valueAs<QString>(dictionary.value("text"));
    const auto image = valueAs<QVariantMap>(dictionary.value("imageObject"));
    const auto media = valueAs<QVariantMap>(dictionary.value("mediaObject"));
    if (valueAs<QString>(dictionary.value(kClassKey)) != kMessageClass ||
        (!text && !image && !media))
        return std::nullopt;
    return WBMessageObject{
        text, WBImageObject::imageObjectWithDictionary(image.value_or(QVariantMap())),
        WBBaseMediaObject::mappedMediaObjectWithDictionary(media.value_or(QVariantMap()))};
}

Complaint WBOrderObject::validate() const {
    return orderString ? Complaint() : "必须传递订单参数串";
}

QVariantMap WBOrderObject::dictionaryWithOrder(const WBOrderObject &order) {
    QVariantMap dictionary{{kClassKey, kOrderClass}};
    platform::insertIfPresent(dictionary, "orderString", order.orderString);
    return dictionary;
}

std::optional<WBOrderObject> WBOrderObject::orderWithDictionary(const QVariantMap &dictionary) {
    const Text text = valueAs<QString>(dictionary.value("orderString"));
    if (!text || valueAs<QString>(dictionary.value(kClassKey)) != kOrderClass)
        return std::nullopt;
    return WBOrderObject{text};
}

void codeField(const FieldCoder &code, std::optional<WBMessageObject> &message) {
    codeNested(code, "message", message, WBMessageObject::dictionaryWithMessage,
               WBMessageObject::messageWithDictionary);
}

void codeField(const FieldCoder &code, std::optional<WBOrderObject> &order) {
    codeNested(code, "order", order, WBOrderObject::dictionaryWithOrder,
               WBOrderObject::orderWithDictionary);
}

} // namespace weibo
