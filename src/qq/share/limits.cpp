#include "qq/share/limits.h"

#include "platform/data/text.h"
#include "qq/core/api_log.h"

namespace qq {
namespace {

constexpr qsizetype kMaxTitleLength = 128;
constexpr qsizetype kMaxDescriptionLength = 512;
constexpr qsizetype kMaxTextLength = 1536;
constexpr qsizetype kMaxUrlLength = 1024;

bool require(bool holds, const QString &otherwise,
             std::source_location where = std::source_location::current()) {
    if (!holds)
        QQApiLog("param error: " + otherwise, where);
    return holds;
}

bool isWithin(const Text &text, qsizetype least, qsizetype most) {
    return lengthOf(text) >= least && lengthOf(text) <= most;
}

bool checkPreview(const Bytes &preview) {
    return require(lengthOf(preview) <= kMaxPreviewBytes, "preview image data is too big");
}

bool checkData(const QQApiExtendObject &object) {
    const QString name = object.isExactly<QQApiExtendObject>() ? "data" : "image data";
    const auto *tribe = object.as<QQApiGroupTribeImageObject>();
    return checkPreview(object.previewImageData) &&
           require(tribe || hasContent(object.data), name + " is nil") &&
           require(lengthOf(object.data) <= kMaxDataBytes, name + " is too big") &&
           (!tribe || !tribe->bid || platform::integerValue(*tribe->bid) >= 1);
}

bool checkLink(const QQApiURLObject &link) {
    return checkPreview(link.previewImageData) &&
           require(hasContent(link.title) || link.cflag == QQApiObject::kShareToFavourites,
                   "title is nil") &&
           require(hasContent(link.url), "url is nil") &&
           require(link.url->text().size() <= kMaxUrlLength, "url is too long");
}

bool checkCommonContent(const QQApiCommonContentObject &object) {
    const QStringList texts = object.textArray.value_or(QStringList());
    const QByteArrayList pictures = object.pictureDataArray.value_or(QByteArrayList());
    return require(hasContent(object.previewImageData) && texts.size() + pictures.size() > 0,
                   "image data is nil") &&
           checkPreview(object.previewImageData) && lengthOf(object.title) <= kMaxTitleLength &&
           texts.size() <= 1 && pictures.size() <= 1 && texts.value(0).size() <= kMaxTextLength &&
           pictures.value(0).size() <= kMaxDataBytes;
}

} // namespace

bool checkHeading(const QQApiObject &object, MessageType type) {
    if (type == MessageType::ShareToGroupTribe)
        return isWithin(object.title, 4, 25) && isWithin(object.description, 10, 700);
    return require(lengthOf(object.title) <= kMaxTitleLength, "title is too long") &&
           require(lengthOf(object.description) <= kMaxDescriptionLength,
                   "description is too long");
}

bool checkContent(const QQApiObject &object) {
    if (const auto *text = object.as<QQApiTextObject>())
        return require(hasContent(text->text), "text is nil") &&
               require(text->text->size() <= kMaxTextLength, "text is too long");
    if (const auto *data = object.as<QQApiExtendObject>())
        return checkData(*data);
    if (const auto *link = object.as<QQApiURLObject>())
        return checkLink(*link);
    if (const auto *image = object.as<QQApiWebImageObject>())
        return require(hasContent(image->previewImageURL), "preview image url is nil");
    if (const auto *video = object.as<QQApiVideoForQZoneObject>())
        return hasContent(video->assetURL);
    if (const auto *content = object.as<QQApiCommonContentObject>())
        return checkCommonContent(*content);
    if (const auto *payment = object.as<QQApiPayObject>())
        return require(hasContent(payment->OrderNo), "PayID is nil") &&
               require(hasContent(payment->AppInfo), "PayAppInfo is nil");
    if (const auto *chat = object.as<QQApiWPAObject>())
        return require(hasContent(chat->uin), "uin is nil");
    if (const auto *chat = object.as<QQApiGroupChatObject>())
        return require(hasContent(chat->groupID), "groupID is nil");
    if (const auto *person = object.as<QQApiAddFriendObject>();
        person && !hasContent(person->openID)) {
        QQApiLog("urlWithAddFriendObject param error: openID is nil");
        return false;
    }
    return true;
}

} // namespace qq
