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

/// A query for QQ, to which absent values add nothing. QQ reads Base64 as it stands.
class OutgoingQuery {
public:
    explicit OutgoingQuery(const QQApiObject &object) {
        setBase64("title", object.title);
        setBase64("description", object.description);
    }

    void set(const QString &key, const Text &value) {
        if (value)
            m_items.insert(key, key + '=' + escaped(*value, Escape::Delimiters));
    }

    void setBase64(const QString &key, const Text &value) {
        if (value)
            m_items.insert(key,
                           key + '=' + QQOpenApiUtility::base64EncodedStringWithUTF8String(*value));
    }

    void setBase64(const QString &key, const Url &url) {
        if (url)
            setBase64(key, url->text());
    }

    void setSource() {
        set("src_type", "app");
        set("version", "1");
    }

    void setCallback() {
        set("callback_type", "scheme");
        set("callback_name", store().scheme);
    }

    platform::RawUrl appendedTo(const QString &address) const {
        return platform::RawUrl(m_items.isEmpty() ? address
                                                  : address + '?' + m_items.values().join('&'));
    }

private:
    Query m_items;
};

/// The keys of shares and payments alike.
OutgoingQuery contentQuery(const QQApiMessage &message) {
    OutgoingQuery query(*message.object);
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

ShareContent describeData(const QQApiExtendObject &object, OutgoingQuery &query) {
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

ShareContent describeLink(const QQApiURLObject &link, OutgoingQuery &query) {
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

ShareContent describe(const QQApiObject &object, OutgoingQuery &query) {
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
    OutgoingQuery query = contentQuery(message);
    const ShareContent content = describe(*message.object, query);
    // Without its data QQ would share whatever the pasteboard held before.
    if (content.largeData && !QQApiDatastore::setApiLargeData(*content.largeData))
        return std::nullopt;

    query.set("file_type", content.fileType);
    if (content.namesPasteboard)
        query.set("objectlocation", "pasteboard");
    query.set("shareType", shareType(message.type));
    query.set("openId", store().openId);
    query.set("uin", store().uin);
    if (QQApiDatastore::isQQSupportApiGeneralPastboard())
        query.set("generalpastboard", "1");
    if (withControlFlag)
        query.set("cflag", QString::number(message.object->cflag));
    return query.appendedTo("mqqapi://share/to_fri");
}

Url payUrl(const QQApiMessage &message, const QQApiPayObject &payment) {
    OutgoingQuery query = contentQuery(message);
    query.set("order_no", payment.OrderNo);
    query.set("app_info", payment.AppInfo);
    return query.appendedTo("mqqapiwallet://wallet/pay");
}

Url chatUrl(const QQApiObject &object, const QString &chatType, const Text &uin) {
    OutgoingQuery query(object);
    query.setSource();
    if (store().scheme)
        query.setCallback();
    query.set("chat_type", chatType);
    query.set("uin", uin);
    query.setBase64("thirdAppDisplayName", TcApiTool::getAppDisplayName().value_or("返回"));
    return query.appendedTo("mqqwpa://im/chat");
}

/// The keys of the requests that are made in the user's name.
OutgoingQuery userQuery(const QQApiObject &object) {
    OutgoingQuery query(object);
    query.set("openId", store().openId);
    if (store().scheme) {
        query.setSource();
        query.setCallback();
    }
    return query;
}

Url addFriendUrl(const QQApiAddFriendObject &person) {
    OutgoingQuery query = userQuery(person);
    query.set("addfriend_to_openid", person.openID);
    query.set("addfriend_sourceid", person.subID);
    query.setBase64("addfriend_remark", unlessEmpty(person.remark));
    query.setBase64("addfriend_displayname", TcApiTool::getAppDisplayName());
    return query.appendedTo("mqqopensdkfriend://friend/addfriend");
}

Url gameBindingUrl(const QQApiGameConsortiumBindingGroupObject &guild) {
    OutgoingQuery query = userQuery(guild);
    query.set("appid", store().appId);
    query.set("signature", guild.signature);
    query.set("unionid", guild.unionid);
    query.set("zoneid", guild.zoneID);
    query.setBase64("displayName",
                    guild.appDisplayName ? guild.appDisplayName : TcApiTool::getAppDisplayName());
    return query.appendedTo("mqqgamebindinggroup://game/bindinggroup");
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
