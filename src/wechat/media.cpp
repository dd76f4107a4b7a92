#include "wechat/media.h"

#include "platform/pictures/picture.h"

namespace wechat {
namespace {

constexpr double kThumbQuality = 0.6;
constexpr qsizetype kMaxUrl = 10240;

struct Flattener {
    WXMediaInternalMessage &flat;

    void operator()(std::monostate) const {}
    void operator()(const WXImageObject &image) const {
        flat.objectType = ObjectType::Image;
        flat.mediaUrl = image.imageUrl;
        flat.fileData = image.imageData;
    }
    void operator()(const WXMusicObject &music) const {
        flat.objectType = ObjectType::Music;
        flat.mediaUrl = music.musicUrl;
        flat.mediaLowBandUrl = music.musicLowBandUrl;
        flat.mediaDataUrl = music.musicDataUrl;
        flat.mediaLowBandDataUrl = music.musicLowBandDataUrl;
    }
    void operator()(const WXVideoObject &video) const {
        flat.objectType = ObjectType::Video;
        flat.mediaUrl = video.videoUrl;
        flat.mediaLowBandUrl = video.videoLowBandUrl;
    }
    void operator()(const WXWebpageObject &page) const {
        flat.objectType = ObjectType::Webpage;
        flat.mediaUrl = page.webpageUrl;
    }
    void operator()(const WXFileObject &file) const {
        flat.objectType = ObjectType::File;
        flat.fileExt = file.fileExtension;
        flat.fileData = file.fileData;
    }
    void operator()(const WXAppExtendObject &content) const {
        flat.objectType = ObjectType::AppExtend;
        flat.mediaUrl = content.url;
        flat.extInfo = content.extInfo;
        flat.fileData = content.fileData;
    }
    void operator()(const WXEmoticonObject &emoticon) const {
        flat.objectType = ObjectType::Emoticon;
        flat.fileData = emoticon.emoticonData;
    }
};

MediaObject objectOf(const WXMediaInternalMessage &flat) {
    switch (flat.objectType) {
    case ObjectType::Image:
        return WXImageObject{flat.fileData, flat.mediaUrl};
    case ObjectType::Music:
        return WXMusicObject{flat.mediaUrl, flat.mediaLowBandUrl, flat.mediaDataUrl,
                             flat.mediaLowBandDataUrl};
    case ObjectType::Video:
        return WXVideoObject{flat.mediaUrl, flat.mediaLowBandUrl};
    case ObjectType::Webpage:
        return WXWebpageObject{flat.mediaUrl};
    case ObjectType::File:
        return WXFileObject{flat.fileExt, flat.fileData};
    case ObjectType::AppExtend:
        return WXAppExtendObject{flat.mediaUrl, flat.extInfo, flat.fileData};
    case ObjectType::Emoticon:
        return WXEmoticonObject{flat.fileData};
    case ObjectType::None:
        break;
    }
    return {};
}

} // namespace

void WXMediaMessage::setThumbImage(const QImage &image) {
    if (!image.isNull())
        thumbData = platform::encodeJpeg(image, kThumbQuality);
}

bool WXMediaInternalMessage::isWithinLimits() const {
    return (mediaUrl || extInfo || fileData) && fits(title, 512) && fits(description, 1024) &&
           fits(thumbData, 32 << 10) && fits(mediaTagName, 64) && fits(messageExt, 2048) &&
           fits(messageAction, 2048) && fits(mediaUrl, kMaxUrl) && fits(mediaLowBandUrl, kMaxUrl) &&
           fits(mediaDataUrl, kMaxUrl) && fits(mediaLowBandDataUrl, kMaxUrl) &&
           fits(extInfo, 2048) && fits(fileExt, 64) && fits(fileData, 10 << 20);
}

WXMediaInternalMessage flatten(const WXMediaMessage &message) {
    WXMediaInternalMessage flat{message.title,        message.description, message.thumbData,
                                message.mediaTagName, message.messageExt,  message.messageAction};
    std::visit(Flattener{flat}, message.mediaObject);
    return flat;
}

std::optional<WXMediaMessage> unflatten(const WXMediaInternalMessage &flat) {
    if (flat.objectType < ObjectType::Image || flat.objectType > ObjectType::Emoticon)
        return std::nullopt;
    return WXMediaMessage{flat.title,      flat.description,   flat.thumbData, flat.mediaTagName,
                          flat.messageExt, flat.messageAction, objectOf(flat)};
}

} // namespace wechat
