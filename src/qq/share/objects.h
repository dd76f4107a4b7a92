#pragma once

#include "qq/core/values.h"

#include <memory>
#include <typeinfo>

/// What can be sent to QQ. These are plain values; their limits are checked when they are sent.
namespace qq {

struct QQApiObject {
    /// The values of `cflag` that the client acts on.
    static constexpr quint64 kShareToFavourites = 8;
    static constexpr quint64 kShareToDataLine = 16;

    virtual ~QQApiObject() = default;

    /// This object as a `T`, which may be one of its bases; null when it is none.
    template <typename T>
    const T *as() const {
        return dynamic_cast<const T *>(this);
    }
    /// Whether it is one of these very classes, and not of a subclass.
    template <typename... T>
    bool isExactly() const {
        return ((typeid(*this) == typeid(T)) || ...);
    }

    Text title;
    Text description;
    quint64 cflag = 0;
};

using ObjectPointer = std::shared_ptr<QQApiObject>;
using ImageList = std::optional<QByteArrayList>;

struct QQApiTextObject : QQApiObject {
    static std::shared_ptr<QQApiTextObject> objectWithText(Text text);

    Text text;
};

/// Gives `Self` a factory that makes a `Self`, which an inherited one could not.
template <typename Self, typename Base>
struct WithDataFactory : Base {
    static std::shared_ptr<Self> objectWithData(Bytes data, Bytes previewImageData, Text title,
                                                Text description, ImageList imageDataArray = {}) {
        auto object = std::make_shared<Self>();
        object->data = std::move(data);
        object->previewImageData = std::move(previewImageData);
        object->title = std::move(title);
        object->description = std::move(description);
        object->imageDataArray = std::move(imageDataArray);
        return object;
    }
};

struct QQApiExtendObject : WithDataFactory<QQApiExtendObject, QQApiObject> {
    Bytes data;
    Bytes previewImageData;
    ImageList imageDataArray;
};

struct QQApiImageObject : WithDataFactory<QQApiImageObject, QQApiExtendObject> {};

struct QQApiGroupTribeImageObject : WithDataFactory<QQApiGroupTribeImageObject, QQApiImageObject> {
    /// The tribe's number and name.
    Text bid;
    Text bname;
};

struct QQApiFileObject : WithDataFactory<QQApiFileObject, QQApiExtendObject> {
    Text fileName;
};

struct QQApiImageArrayForQZoneObject : QQApiObject {
    static std::shared_ptr<QQApiImageArrayForQZoneObject> objectWithimageDataArray(ImageList images,
                                                                                   Text title);

    ImageList imageDataArray;
};

struct QQApiVideoForQZoneObject : QQApiObject {
    static std::shared_ptr<QQApiVideoForQZoneObject> objectWithAssetURL(Text assetURL, Text title);

    Text assetURL;
};

struct QQApiWebImageObject : QQApiObject {
    static std::shared_ptr<QQApiWebImageObject>
    objectWithPreviewImageURL(Url previewImageURL, Text title, Text description);

    Url previewImageURL;
};

/// How an exchange ended. `error` is "0" for success and "-4" when the user gave up.
struct QQApiResultObject : QQApiObject {
    Text error;
    Text errorDescription;
    Text extendInfo;
};

enum class TargetContentType { Url = 0, Audio = 1, Video = 2, News = 3 };

/// Gives `Self` the factories of a link, whose preview is a picture's bytes or its address.
template <typename Self, typename Base, TargetContentType DefaultType>
struct WithURLFactory : Base {
    static std::shared_ptr<Self> objectWithURL(Url url, Text title = {}, Text description = {},
                                               Bytes previewImageData = {},
                                               TargetContentType type = DefaultType) {
        auto object = std::make_shared<Self>();
        object->url = std::move(url);
        object->title = std::move(title);
        object->description = std::move(description);
        object->previewImageData = std::move(previewImageData);
        object->targetContentType = type;
        return object;
    }

    static std::shared_ptr<Self> objectWithURL(Url url, Text title, Text description,
                                               const platform::RawUrl &previewImageURL,
                                               TargetContentType type = DefaultType) {
        auto object = objectWithURL(url, title, description, std::nullopt, type);
        object->previewImageURL = previewImageURL;
        return object;
    }
};

struct QQApiURLObject : WithURLFactory<QQApiURLObject, QQApiObject, TargetContentType::Url> {
    TargetContentType targetContentType = TargetContentType::Url;
    Url url;
    Bytes previewImageData;
    Url previewImageURL;
};

struct QQApiAudioObject
    : WithURLFactory<QQApiAudioObject, QQApiURLObject, TargetContentType::Audio> {
    Url flashURL;
};

struct QQApiVideoObject
    : WithURLFactory<QQApiVideoObject, QQApiURLObject, TargetContentType::Video> {
    Url flashURL;
};

struct QQApiNewsObject : WithURLFactory<QQApiNewsObject, QQApiURLObject, TargetContentType::News> {
};

struct QQApiPayObject : QQApiObject {
    static std::shared_ptr<QQApiPayObject> objectWithOrderNo(Text orderNo, Text appInfo);

    Text OrderNo;
    Text AppInfo;
};

struct QQApiCommonContentObject : QQApiObject {
    static std::shared_ptr<QQApiCommonContentObject>
    objectWithLayoutType(quint32 layoutType, std::optional<QStringList> texts, ImageList pictures,
                         Bytes previewImageData);
    /// Null when the dictionary has neither texts nor pictures.
    static std::shared_ptr<QQApiCommonContentObject>
    objectWithDictionary(const QVariantMap &dictionary);
    QVariantMap toDictionary() const;

    quint32 layoutType = 0;
    Bytes previewImageData;
    std::optional<QStringList> textArray;
    ImageList pictureDataArray;
};

/// Opens a chat with a QQ number.
struct QQApiWPAObject : QQApiObject {
    static std::shared_ptr<QQApiWPAObject> objectWithUin(Text uin);

    Text uin;
};

struct QQApiGroupChatObject : QQApiObject {
    static std::shared_ptr<QQApiGroupChatObject> objectWithGroup(Text groupID);

    Text groupID;
};

struct QQApiAddFriendObject : QQApiObject {
    static std::shared_ptr<QQApiAddFriendObject> objecWithOpenID(Text openID);

    Text openID;
    Text subID;
    Text remark;
};

/// Binds a game's guild to a QQ group.
struct QQApiGameConsortiumBindingGroupObject : QQApiObject {
    static std::shared_ptr<QQApiGameConsortiumBindingGroupObject>
    objectWithGameConsortium(Text signature, Text unionid, Text zoneID, Text appDisplayName);

    Text signature;
    Text unionid;
    Text zoneID;
    Text appDisplayName;
};

} // namespace qq
