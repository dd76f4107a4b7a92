#include "qq/share/url_converter.h"

#include "qq/core/api_log.h"
#include "qq/core/archiving.h"
#include "qq/core/open_api_utility.h"
#include "qq/core/tc_api_tool.h"
#include "qq/share/datastore.h"
#include "qq/share/limits.h"

namespace qq::QQApiMessageAndUrlConverter {
namespace {

const QQApiDatastore &store() {
    return QQApiDatastore::instance();
}

Text unlessEmpty(const Text &text) {
    return hasContent(text) ? text : std::nullopt;
}

} // namespace

void QQApiQueryItem::setBase64(const QString &key, const Text &value) {
    if (value)
        setRaw(key, QQOpenApiUtility::base64EncodedStringWithUTF8String(*value));
}

void QQApiQueryItem::setCallback() {
    set("callback_type", "scheme");
    set("callback_name", store().scheme);
}

namespace {

/// The keys of shares and payments alike.
QQApiQueryItem contentQuery(const QQApiMessage &message) {
    QQApiQueryItem query;
    setTitle(message.object->title, message.object->description, query);
    query.setSource();
    query.setCallback();
    query.setBase64("thirdAppDisplayName", store().appName);
    if (message.type == MessageType::PickResponse)
        query.set("messagetype", "responsefromapp");
    return query;
}

QVariantMap largeData(const Bytes &preview, const Bytes &file, const ImageList &images) {
    QVariantMap data;
    platform::insertIfPresent(data, "previewimagedata", preview);
    platform::insertIfPresent(data, "file_data", file);
    if (images)
        data.insert("image_data_list", toVariant(images));
    return data;
}

/// What one kind of object adds to a share, apart from keys of its own.
struct ShareContent {
    QString fileType;
    std::optional<QVariantMap> largeData;
    bool namesPasteboard = true;
};

ShareContent describeData(const QQApiExtendObject &object, QQApiQueryItem &query) {
    const QVariantMap data = largeData(object.previewImageData, object.data, object.imageDataArray);
    if (const auto *file = object.as<QQApiFileObject>()) {
        query.set("fileName", file->fileName.value_or(""));
        return {"localFile", data};
    }
    if (const auto *tribe = object.as<QQApiGroupTribeImageObject>()) {
        query.setBase64("groupTribe_bid", unlessEmpty(tribe->bid));
        query.setBase64("groupTribe_name", unlessEmpty(tribe->bname));
    }
    return {object.as<QQApiImageObject>() ? "img" : "file", data};
}

ShareContent describeLink(const QQApiURLObject &link, QQApiQueryItem &query) {
    query.setBase64("url", link.url);
    query.setBase64("previewimageUrl", link.previewImageURL);
    if (const auto *audio = link.as<QQApiAudioObject>())
        query.setBase64("flashurl", audio->flashURL);
    if (const auto *video = link.as<QQApiVideoObject>())
        query.setBase64("flashurl", video->flashURL);
    return {
        QStringList{"url", "audio", "video", "news"}.value(int(link.targetContentType), "unknown"),
        largeData(link.previewImageData, {}, {})};
}

ShareContent describe(const QQApiObject &object, QQApiQueryItem &query) {
    if (const auto *text = object.as<QQApiTextObject>()) {
        query.setBase64("file_data", text->text);
        return {.fileType = "text", .namesPasteboard = false};
    }
    if (const auto *video = object.as<QQApiVideoForQZoneObject>()) {
        query.setBase64("video_assetURL", video->assetURL);
        return {.fileType = "qzone", .namesPasteboard = false};
    }
    if (const auto *data = object.as<QQApiExtendObject>())
        return describeData(*data, query);
    if (const auto *link = object.as<QQApiURLObject>())
        return describeLink(*link, query);
    if (const auto *images = object.as<QQApiImageArrayForQZoneObject>())
        return {"qzone", largeData({}, {}, images->imageDataArray)};
    if (const auto *content = object.as<QQApiCommonContentObject>())
        return {"common", largeData({}, platform::archive(content->toDictionary()), {})};
    // A web image: QQ has no key for its address.
    return {"img"};
}

Text shareType(MessageType type) {
    switch (type) {
    case MessageType::ShareToFriend:
        return "0";
    case MessageType::ShareToQZone:
        return "1";
    case MessageType::ShareToGroupTribe:
        return "2";
    default:
        return std::nullopt;
    }
}

Url shareUrl(const QQApiMessage &message, bool withControlFlag) {
    QQApiQueryItem query = contentQuery(message);
    const ShareContent content = describe(*message.object, query);
    // Without its data QQ would share whatever the pasteboard held before.
    if (content.largeData && !QQApiDatastore::setApiLargeData(*content.largeData))
        return std::nullopt;
    query.set("file_type", content.fileType);
    if (content.namesPasteboard)
        query.set("objectlocation", "pasteboard");
    return urlWithQueryItem(std::move(query), message.type,
                            withControlFlag ? std::optional(message.object->cflag) : std::nullopt);
}

Url payUrl(const QQApiMessage &message, const QQApiPayObject &payment) {
    QQApiQueryItem query = contentQuery(message);
    query.set("order_no", payment.OrderNo);
    query.set("app_info", payment.AppInfo);
    return urlWithQueryItemForPay(query);
}

Url chatUrl(const QQApiObject &object, const QString &chatType, const Text &uin) {
    QQApiQueryItem query;
    setTitle(object.title, object.description, query);
    query.setSource();
    if (store().scheme)
        query.setCallback();
    query.set("chat_type", chatType);
    query.set("uin", uin);
    query.setBase64("thirdAppDisplayName", TcApiTool::getAppDisplayName().value_or("返回"));
    return urlWithQueryItemForWPA(query);
}

/// The keys of the requests that are made in the user's name.
QQApiQueryItem userQuery(const QQApiObject &object) {
    QQApiQueryItem query;
    setTitle(object.title, object.description, query);
    query.set("openId", store().openId);
    if (store().scheme) {
        query.setSource();
        query.setCallback();
    }
    return query;
}

Url addFriendUrl(const QQApiAddFriendObject &person) {
    QQApiQueryItem query = userQuery(person);
    query.set("addfriend_to_openid", person.openID);
    query.set("addfriend_sourceid", person.subID);
    query.setBase64("addfriend_remark", unlessEmpty(person.remark));
    query.setBase64("addfriend_displayname", TcApiTool::getAppDisplayName());
    return urlWithQueryItemForAddFriend(query);
}

Url gameBindingUrl(const QQApiGameConsortiumBindingGroupObject &guild) {
    QQApiQueryItem query = userQuery(guild);
    query.set("appid", store().appId);
    query.set("signature", guild.signature);
    query.set("unionid", guild.unionid);
    query.set("zoneid", guild.zoneID);
    query.setBase64("displayName",
                    guild.appDisplayName ? guild.appDisplayName : TcApiTool::getAppDisplayName());
    return urlWithQueryItemForGameBindingGroup(query);
}

/// Only links may be of a caller's own subclass.
bool hasUrl(const QQApiObject &object) {
    return object.as<QQApiURLObject>() ||
           object.isExactly<QQApiTextObject, QQApiExtendObject, QQApiImageObject,
                            QQApiImageArrayForQZoneObject, QQApiVideoForQZoneObject,
                            QQApiWebImageObject, QQApiCommonContentObject, QQApiPayObject,
                            QQApiWPAObject, QQApiGroupChatObject, QQApiFileObject,
                            QQApiAddFriendObject, QQApiGameConsortiumBindingGroupObject,
                            QQApiGroupTribeImageObject>();
}

/// The URL of an object whose heading has been checked.
Url urlOf(const QQApiMessage &message, bool withControlFlag) {
    const QQApiObject &object = *message.object;
    if (!hasUrl(object) || !checkContent(object))
        return std::nullopt;
    if (const auto *payment = object.as<QQApiPayObject>())
        return payUrl(message, *payment);
    if (const auto *chat = object.as<QQApiWPAObject>())
        return chatUrl(object, "wpa", chat->uin);
    if (const auto *chat = object.as<QQApiGroupChatObject>())
        return chatUrl(object, "group", chat->groupID);
    if (const auto *person = object.as<QQApiAddFriendObject>())
        return addFriendUrl(*person);
    if (const auto *guild = object.as<QQApiGameConsortiumBindingGroupObject>())
        return gameBindingUrl(*guild);
    return shareUrl(message, withControlFlag);
}

template <typename Kind>
Url urlWithObject(const std::shared_ptr<Kind> &object, MessageType type) {
    return object ? urlOf({object, type}, false) : std::nullopt;
}

} // namespace

Url urlWithMessage(const QQApiMessage &message, bool withControlFlag) {
    if (!message.object) {
        QQApiLog("param error: object is nil");
        return std::nullopt;
    }
    if (!checkHeading(*message.object, message.type))
        return std::nullopt;
    return urlOf(message, withControlFlag);
}

Url urlWithQueryItem(QQApiQueryItem query, MessageType type, std::optional<quint64> cflag) {
    query.set("shareType", shareType(type));
    query.set("openId", store().openId);
    query.set("uin", store().uin);
    if (QQApiDatastore::isQQSupportApiGeneralPastboard())
        query.set("generalpastboard", "1");
    if (cflag)
        query.set("cflag", QString::number(*cflag));
    return query.appendedTo("mqqapi://share/to_fri");
}

Url urlWithQueryItemForPay(const QQApiQueryItem &query) {
    return query.appendedTo("mqqapiwallet://wallet/pay");
}

Url urlWithQueryItemForWPA(const QQApiQueryItem &query) {
    return query.appendedTo("mqqwpa://im/chat");
}

Url urlWithQueryItemForAddFriend(const QQApiQueryItem &query) {
    return query.appendedTo("mqqopensdkfriend://friend/addfriend");
}

Url urlWithQueryItemForGameBindingGroup(const QQApiQueryItem &query) {
    return query.appendedTo("mqqgamebindinggroup://game/bindinggroup");
}

void setTitle(const Text &title, const Text &description, const Text &appName,
              QQApiQueryItem &query) {
    setTitle(title, description, query);
    query.setBase64("thirdAppDisplayName", appName);
}

void setTitle(const Text &title, const Text &description, QQApiQueryItem &query) {
    query.setBase64("title", title);
    query.setBase64("description", description);
}

void setPreviewImageData(const Bytes &data, QQApiQueryItem &query) {
    if (data)
        query.setRaw("previewimageData", QQOpenApiUtility::base64EncodedStringWithData(*data));
}

void setString(const Text &string, const QString &key, QQApiQueryItem &query) {
    if (!key.isEmpty())
        query.setBase64(key, string);
}

void setURL(const Url &url, const QString &key, QQApiQueryItem &query) {
    if (!key.isEmpty())
        query.setBase64(key, url);
}

bool setPasteBoardPrevImageData(const Bytes &preview, const Bytes &fileData,
                                const ImageList &dataArray) {
    return QQApiDatastore::setApiLargeData(largeData(preview, fileData, dataArray));
}

Url urlWithTextObject(const std::shared_ptr<QQApiTextObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithExtendObject(const std::shared_ptr<QQApiExtendObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithImageObject(const std::shared_ptr<QQApiImageObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithImageArrayForQZoneObject(const std::shared_ptr<QQApiImageArrayForQZoneObject> &object,
                                    MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithVideoForQZoneObject(const std::shared_ptr<QQApiVideoForQZoneObject> &object,
                               MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithWebImageObject(const std::shared_ptr<QQApiWebImageObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithURLObject(const std::shared_ptr<QQApiURLObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithCommonContentObject(const std::shared_ptr<QQApiCommonContentObject> &object,
                               MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithPayObject(const std::shared_ptr<QQApiPayObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithWPAObject(const std::shared_ptr<QQApiWPAObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithGroupChatObject(const std::shared_ptr<QQApiGroupChatObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithFileObject(const std::shared_ptr<QQApiFileObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithAddFriendObject(const std::shared_ptr<QQApiAddFriendObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithApiGameConsortiumBindingGroupObject(
    const std::shared_ptr<QQApiGameConsortiumBindingGroupObject> &object, MessageType type) {
    return urlWithObject(object, type);
}
Url urlWithGroupTribeImageObject(const std::shared_ptr<QQApiGroupTribeImageObject> &object,
                                 MessageType type) {
    return urlWithObject(object, type);
}

} // namespace qq::QQApiMessageAndUrlConverter
