#include "share/handlers/wechat_message.h"

#include "share/sns_handler.h"

namespace share {
namespace {

using Type = WechatMessageType;

Type messageType(const REZuzoviData &data, const QString &snsName, bool hasImage) {
    for (const Type given :
         {data.platformData(snsName).wxMessageType, data.extConfig.wxMessageType}) {
        // The favourites cannot hold an application's message.
        if (given != Type::Automatic)
            return given == Type::App && snsName == kWechatFavorite ? Type::Web : given;
    }
    switch (data.resourceFor(snsName).resourceType()) {
    case ResourceType::Video:
        return Type::Video;
    case ResourceType::Music:
        return Type::Music;
    default:
        return hasImage ? Type::Web : Type::Automatic;
    }
}

wechat::MediaObject givenObject(const REZuzoviData &data) {
    const auto *given = std::any_cast<wechat::MediaObject>(&data.extConfig.wxMediaObject);
    return given ? *given : wechat::MediaObject();
}

/// Nothing for a type that is sent as text.
std::optional<wechat::MediaObject> mediaObject(Type type, const REZuzoviData &data,
                                               const QString &snsName, const ShareImage &image,
                                               const QString &link) {
    const REZuzoviPlatformData own = data.platformData(snsName);
    const REZuzoviUrlResource resource = data.resourceFor(snsName);
    const Text resourceUrl = resource.url().isEmpty() ? std::nullopt : Text(resource.url());
    switch (type) {
    case Type::Image:
        return wechat::WXImageObject{.imageData = image.bytesOrJpeg(0.9)};
    case Type::App:
        if (std::holds_alternative<wechat::WXAppExtendObject>(givenObject(data)))
            return givenObject(data);
        // WeChat wants some data in an application's message.
        return wechat::WXAppExtendObject{link, own.extInfo,
                                         own.fileData.value_or(QByteArray(10, '\0'))};
    case Type::Web:
        return wechat::WXWebpageObject{link};
    case Type::Music:
        return wechat::WXMusicObject{.musicUrl = resourceUrl, .musicDataUrl = resourceUrl};
    case Type::Video:
        return wechat::WXVideoObject{.videoUrl = resourceUrl};
    case Type::Emoticon:
        return wechat::WXEmoticonObject{image.bytes()};
    case Type::Other:
        return givenObject(data);
    default:
        return std::nullopt;
    }
}

wechat::Scene sceneOf(const QString &snsName) {
    if (snsName == kWechatTimeline)
        return wechat::Scene::Timeline;
    return snsName == kWechatFavorite ? wechat::Scene::Favorite : wechat::Scene::Session;
}

} // namespace

wechat::SendMessageToWXReq makeWechatRequest(const REZuzoviData &data, const QString &snsName,
                                             const ShareImage &image, const QString &defaultLink) {
    wechat::SendMessageToWXReq request;
    request.scene = sceneOf(snsName);
    request.text = data.textFor(snsName);

    const QImage pixels = image.image();
    const Type type = messageType(data, snsName, !pixels.isNull());
    const auto object = mediaObject(type, data, snsName, image,
                                    data.platformData(snsName).url.value_or(defaultLink));
    request.bText = !object;
    if (object || type == Type::Text) {
        const Text title = data.titleFor(snsName);
        request.message = wechat::WXMediaMessage{
            .title = title ? title : REZuzoviSnsHandler::subString(request.text, 512),
            .description = request.text,
            .thumbData = REZuzoviSnsHandler::scaleAndComplessImage(pixels, {200, 200}),
            .mediaObject = object.value_or(wechat::MediaObject())};
    }
    return request;
}

} // namespace share
