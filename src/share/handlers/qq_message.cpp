#include "share/handlers/qq_message.h"

#include "platform/application/bundle.h"
#include "platform/log.h"
#include "platform/pictures/picture.h"
#include "share/sns_handler.h"
#include "share/ui_helper.h"

namespace share {
namespace {

using platform::RawUrl;

struct Content {
    Text title;
    Text text;
    ShareImage image;
    qq::Bytes preview;
    REZuzoviUrlResource resource;
    qq::Url link;
};

/// QQ counts characters; what is too long is cut to one byte less than that number.
Text limited(const Text &text, qsizetype limit, const QString &complaint) {
    if (qq::lengthOf(text) <= limit)
        return text;
    shareLog().outLog(complaint);
    return REZuzoviSnsHandler::subString(text, limit - 1);
}

void completeForQzone(Content &content) {
    const QString complaint = "分享到QQ空间必须设置图片+文字消息";
    if (!content.text) {
        platform::log(complaint);
        content.text = "";
    }
    if (!content.image) {
        platform::log(complaint);
        content.image =
            platform::Picture::named(platform::mainBundle().iconFiles.value(0)).toImage();
    }
}

Content contentOf(const REZuzoviData &data, const QString &snsName, const Text &defaultLink) {
    const REZuzoviPlatformData own = data.platformData(snsName);
    const Text text = data.textFor(snsName);
    const Text title = data.titleFor(snsName);
    Content content = {
        .title =
            limited(title ? title : text, 128, "使用手机QQ客户端分享，分享标题不能超过128个字符"),
        .text = limited(text, 512, "使用手机QQ客户端分享，分享内容不能超过512个字符"),
        .image = data.shareImage,
        .resource = data.resourceFor(snsName)};

    // The platform's own picture comes before the shared picture and the shared resource.
    for (const REZuzoviPlatformData &entry :
         {REZuzoviData::defaultData().platformData(snsName), own}) {
        if (entry.shareImage && !entry.urlResource) {
            content.image = entry.shareImage;
            content.resource = own.urlResource;
        }
    }
    if (const Text link = own.url ? own.url : defaultLink)
        content.link = RawUrl(*link);
    if (const QImage pixels = content.image.image(); !pixels.isNull())
        content.preview = platform::encodePng(REZuzoviSnsHandler::scaleImage(pixels, {150, 150}));
    if (snsName == kQzone)
        completeForQzone(content);
    return content;
}

qq::ObjectPointer imageObject(const Content &content, const qq::Bytes &bytes) {
    return qq::QQApiImageObject::objectWithData(bytes, content.preview, content.title,
                                                content.text);
}

qq::ObjectPointer objectByResource(const Content &content) {
    const auto &[title, text, image, preview, resource, link] = content;
    const RawUrl resourceUrl(resource.url());
    if (!resource && image)
        return qq::QQApiNewsObject::objectWithURL(link, title, text, preview);
    if (resource.resourceType() == ResourceType::Image && link)
        return qq::QQApiNewsObject::objectWithURL(link, title, text, resourceUrl);
    if (resource.resourceType() == ResourceType::Music)
        return qq::QQApiAudioObject::objectWithURL(resourceUrl, title, text, preview);
    if (resource.resourceType() == ResourceType::Video)
        return qq::QQApiVideoObject::objectWithURL(resourceUrl, title, text, preview);
    return qq::QQApiTextObject::objectWithText(text);
}

} // namespace

void makeQQObject(const REZuzoviData &data, const QString &snsName, const Text &defaultLink,
                  std::function<void(const qq::ObjectPointer &)> done) {
    const Content content = contentOf(data, snsName, defaultLink);
    if (data.platformData(snsName).qqMessageType != QQMessageType::Image)
        return done(objectByResource(content));
    if (content.resource.resourceType() != ResourceType::Image)
        return done(imageObject(content, content.image.bytesOrJpeg(0.9)));
    REZuzoviSnsHandler::shareInstance().getShareImage(
        data, snsName, [content, done](const ShareImage &fetched) {
            done(imageObject(content, ShareImage(fetched.image()).bytesOrJpeg(0.8)));
        });
}

} // namespace share
