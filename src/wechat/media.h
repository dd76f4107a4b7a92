#pragma once

#include "wechat/text.h"

#include <QImage>

#include <variant>

/// What a share carries. Nothing is checked until it is sent; lengths count UTF-16 units or bytes.
///
/// An object needs its main URL, its `extInfo` or its data. A URL may have 10240 units, `extInfo`
/// 2048, a file extension 64, and data 10 MiB.
namespace wechat {

struct WXImageObject {
    Bytes imageData;
    Text imageUrl;
    bool operator==(const WXImageObject &) const = default;
};

struct WXMusicObject {
    Text musicUrl;
    Text musicLowBandUrl;
    Text musicDataUrl;
    Text musicLowBandDataUrl;
    bool operator==(const WXMusicObject &) const = default;
};

struct WXVideoObject {
    Text videoUrl;
    Text videoLowBandUrl;
    bool operator==(const WXVideoObject &) const = default;
};

struct WXWebpageObject {
    Text webpageUrl;
    bool operator==(const WXWebpageObject &) const = default;
};

struct WXFileObject {
    Text fileExtension;
    Bytes fileData;
    bool operator==(const WXFileObject &) const = default;
};

/// Content that WeChat hands back to this application when the user opens it.
struct WXAppExtendObject {
    Text url;
    Text extInfo;
    Bytes fileData;
    bool operator==(const WXAppExtendObject &) const = default;
};

struct WXEmoticonObject {
    Bytes emoticonData;
    bool operator==(const WXEmoticonObject &) const = default;
};

using MediaObject =
    std::variant<std::monostate, WXImageObject, WXMusicObject, WXVideoObject, WXWebpageObject,
                 WXFileObject, WXAppExtendObject, WXEmoticonObject>;

struct WXMediaMessage {
    /// At most 512 units.
    Text title;
    /// At most 1024.
    Text description;
    /// An image of at most 32768 bytes.
    Bytes thumbData;
    /// At most 64.
    Text mediaTagName;
    /// At most 2048 each.
    Text messageExt;
    Text messageAction;
    MediaObject mediaObject;

    /// Stores the image as a JPEG, without scaling it. A null image changes nothing.
    void setThumbImage(const QImage &image);

    bool operator==(const WXMediaMessage &) const = default;
};

/// The numbers by which a record names the kind of its media object.
enum class ObjectType : quint64 {
    None = 0,
    Image = 2,
    Music = 3,
    Video = 4,
    Webpage = 5,
    File = 6,
    AppExtend = 7,
    Emoticon = 8
};

/// A message and its object in the flat form in which they travel.
struct WXMediaInternalMessage {
    Text title;
    Text description;
    Bytes thumbData;
    Text mediaTagName;
    Text messageExt;
    Text messageAction;
    ObjectType objectType = ObjectType::None;
    Text mediaUrl;
    Text mediaLowBandUrl;
    Text mediaDataUrl;
    Text mediaLowBandDataUrl;
    Text extInfo;
    Text fileExt;
    Bytes fileData;

    /// Whether there is something to show and no value is too long. The thumbnail is not decoded.
    bool isWithinLimits() const;

    bool operator==(const WXMediaInternalMessage &) const = default;
};

WXMediaInternalMessage flatten(const WXMediaMessage &message);
/// Nothing for an unknown object type.
std::optional<WXMediaMessage> unflatten(const WXMediaInternalMessage &flat);

} // namespace wechat
