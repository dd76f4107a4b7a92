#include "share/handlers/sina_message.h"

#include "share/sns_handler.h"

namespace share {
namespace {

template <typename Object>
std::shared_ptr<weibo::WBBaseMediaObject> linkTo(weibo::Text Object::*member, const QString &url) {
    auto object = std::make_shared<Object>();
    (*object).*member = url;
    return object;
}

std::shared_ptr<weibo::WBBaseMediaObject> mediaObject(const REZuzoviUrlResource &resource) {
    switch (resource.resourceType()) {
    case ResourceType::Video:
        return linkTo(&weibo::WBVideoObject::videoUrl, resource.url());
    case ResourceType::Music:
        return linkTo(&weibo::WBMusicObject::musicUrl, resource.url());
    case ResourceType::Web:
        return linkTo(&weibo::WBWebpageObject::webpageUrl, resource.url());
    default:
        return nullptr;
    }
}

} // namespace

std::optional<weibo::WBMessageObject> makeWeiboMessage(const REZuzoviData &data,
                                                       const ShareImage &image) {
    const REZuzoviUrlResource resource = data.resourceFor(kSina);
    weibo::WBMessageObject message = {.text = data.textFor(kSina),
                                      .mediaObject = mediaObject(resource)};
    if (const auto &media = message.mediaObject) {
        const Text title = data.titleFor(kSina);
        media->objectID = "rudorID";
        media->title = title ? title : REZuzoviSnsHandler::subString(message.text, 512);
        media->description = message.text;
        media->thumbnailData = REZuzoviSnsHandler::scaleAndComplessImage(image.image(), {200, 200});
    } else if (image) {
        message.imageObject = weibo::WBImageObject{image.bytesOrJpeg(0.9)};
    } else if (resource) {
        return std::nullopt;
    }
    return message;
}

} // namespace share
