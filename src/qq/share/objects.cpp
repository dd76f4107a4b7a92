#include "qq/share/objects.h"

#include "platform/data/text.h"

namespace qq {

std::shared_ptr<QQApiTextObject> QQApiTextObject::objectWithText(Text text) {
    auto object = std::make_shared<QQApiTextObject>();
    object->text = std::move(text);
    return object;
}

std::shared_ptr<QQApiImageArrayForQZoneObject>
QQApiImageArrayForQZoneObject::objectWithimageDataArray(ImageList images, Text title) {
    auto object = std::make_shared<QQApiImageArrayForQZoneObject>();
    object->imageDataArray = std::move(images);
    object->title = std::move(title);
    return object;
}

std::shared_ptr<QQApiVideoForQZoneObject>
QQApiVideoForQZoneObject::objectWithAssetURL(Text assetURL, Text title) {
    auto object = std::make_shared<QQApiVideoForQZoneObject>();
    object->assetURL = std::move(assetURL);
    object->title = std::move(title);
    return object;
}

std::shared_ptr<QQApiWebImageObject>
QQApiWebImageObject::objectWithPreviewImageURL(Url previewImageURL, Text title, Text description) {
    auto object = std::make_shared<QQApiWebImageObject>();
    object->previewImageURL = std::move(previewImageURL);
    object->title = std::move(title);
    object->description = std::move(description);
    return object;
}

std::shared_ptr<QQApiPayObject> QQApiPayObject::objectWithOrderNo(Text orderNo, Text appInfo) {
    auto object = std::make_shared<QQApiPayObject>();
    object->OrderNo = std::move(orderNo);
    object->AppInfo = std::move(appInfo);
    return object;
}

std::shared_ptr<QQApiCommonContentObject>
QQApiCommonContentObject::objectWithLayoutType(quint32 layoutType, std::optional<QStringList> texts,
                                               ImageList pictures, Bytes previewImageData) {
    auto object = std::make_shared<QQApiCommonContentObject>();
    object->layoutType = layoutType;
    object->textArray = std::move(texts);
    object->pictureDataArray = std::move(pictures);
    object->previewImageData = std::move(previewImageData);
    return object;
}

std::shared_ptr<QQApiCommonContentObject>
QQApiCommonContentObject::objectWithDictionary(const QVariantMap &dictionary) {
    const auto texts = listOf<QString>(dictionary.value("textArray"));
    const auto pictures = listOf<QByteArray>(dictionary.value("pictureArray"));
    if (!texts && !pictures)
        return nullptr;
    return objectWithLayoutType(
        quint32(platform::integerOf(dictionary.value("layoutType"))), texts, pictures,
        platform::valueAs<QByteArray>(dictionary.value("previewimageData")));
}

QVariantMap QQApiCommonContentObject::toDictionary() const {
    QVariantMap dictionary{{"layoutType", qint32(layoutType)}};
    platform::insertIfPresent(dictionary, "previewimageData", previewImageData);
    if (textArray)
        dictionary.insert("textArray", toVariant(textArray));
    if (pictureDataArray)
        dictionary.insert("pictureArray", toVariant(pictureDataArray));
    return dictionary;
}

std::shared_ptr<QQApiWPAObject> QQApiWPAObject::objectWithUin(Text uin) {
    auto object = std::make_shared<QQApiWPAObject>();
    object->uin = std::move(uin);
    return object;
}

std::shared_ptr<QQApiGroupChatObject> QQApiGroupChatObject::objectWithGroup(Text groupID) {
    auto object = std::make_shared<QQApiGroupChatObject>();
    object->groupID = std::move(groupID);
    return object;
}

std::shared_ptr<QQApiAddFriendObject> QQApiAddFriendObject::objecWithOpenID(Text openID) {
    auto object = std::make_shared<QQApiAddFriendObject>();
    object->openID = std::move(openID);
    return object;
}

std::shared_ptr<QQApiGameConsortiumBindingGroupObject>
QQApiGameConsortiumBindingGroupObject::objectWithGameConsortium(Text signature, Text unionid,
                                                                Text zoneID, Text appDisplayName) {
    auto object = std::make_shared<QQApiGameConsortiumBindingGroupObject>();
    object->signature = std::move(signature);
    object->unionid = std::move(unionid);
    object->zoneID = std::move(zoneID);
    object->appDisplayName = std::move(appDisplayName);
    return object;
}

} // namespace qq
