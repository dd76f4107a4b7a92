#pragma once

#include "platform/storage/keyed_archive.h"
#include "qq/core/values.h"

#include <QSizeF>

#include <memory>

/// The content of the older requests that QQ and QZone make of an application.
namespace qq {

class TencentBaseMessageObj {
public:
    /// Also the object's type.
    enum class Version : qint64 { Text = 0, Image = 1, Audio = 2, Video = 3, ImageAndVideo = 4 };

    /// The classes that an archive of these objects may hold.
    static QStringList classNames();
    /// An object of a newer class is read as its nearest known base. Null for anything else.
    static std::shared_ptr<TencentBaseMessageObj> fromArchived(const QVariant &value);

    explicit TencentBaseMessageObj(Version version = Version::Text) : nVersion(version) {}
    virtual ~TencentBaseMessageObj() = default;

    virtual bool isVaild() const;
    QVariant archived() const;

    Version nVersion;
    Text sName;
    std::optional<QVariantMap> dictExpandInfo;

protected:
    virtual void encode(platform::ArchivedObject &archive) const;
    virtual void decode(const platform::ArchivedObject &archive);
};

using MessageObjects = QList<std::shared_ptr<TencentBaseMessageObj>>;

class TencentTextMessageObjV1 : public TencentBaseMessageObj {
public:
    explicit TencentTextMessageObjV1(Text text = {}) : sText(std::move(text)) {}

    /// Unlike `isVaild`, which is what sending checks, this also limits the text.
    bool isValid() const;

    Text sText;

private:
    void encode(platform::ArchivedObject &archive) const override;
    void decode(const platform::ArchivedObject &archive) override;
};

class TencentImageMessageObjV1 : public TencentBaseMessageObj {
public:
    /// Which form of the image the asker needs.
    enum class Type : qint64 { Any = 0, Url = 1, Data = 2 };

    explicit TencentImageMessageObjV1(Type type = Type::Any)
        : TencentBaseMessageObj(Version::Image), m_type(type) {}

    bool isVaild() const override;
    Type nType() const { return m_type; }

    Bytes dataImage;
    Text sUrl;
    Bytes dataThumbImage;
    Text sDescription;
    QSizeF szImage{0, 0};

private:
    void encode(platform::ArchivedObject &archive) const override;
    void decode(const platform::ArchivedObject &archive) override;

    Type m_type;
};

/// What sounds and videos have in common. It is no class of the archive.
class TencentMediaMessageObj : public TencentBaseMessageObj {
public:
    bool isVaild() const override;

    Text sUrl;
    Text sImagePreviewUrl;
    Bytes dataImagePreview;
    Text sDescription;

protected:
    TencentMediaMessageObj(Version version, Text url)
        : TencentBaseMessageObj(version), sUrl(std::move(url)) {}

    void encode(platform::ArchivedObject &archive) const override;
    void decode(const platform::ArchivedObject &archive) override;
};

class TencentAudioMessageObjV1 : public TencentMediaMessageObj {
public:
    explicit TencentAudioMessageObjV1(Text url = {})
        : TencentMediaMessageObj(Version::Audio, std::move(url)) {}

private:
    void encode(platform::ArchivedObject &archive) const override;
};

class TencentVideoMessageV1 : public TencentMediaMessageObj {
public:
    explicit TencentVideoMessageV1(Text url = {}, qint64 type = 0)
        : TencentMediaMessageObj(Version::Video, std::move(url)), m_type(type) {}

    qint64 nType() const { return m_type; }

private:
    void encode(platform::ArchivedObject &archive) const override;
    void decode(const platform::ArchivedObject &archive) override;

    qint64 m_type;
};

/// An image or a video: giving one part content takes the other's away.
class TencentImageAndVideoMessageObjV1 : public TencentBaseMessageObj {
public:
    /// The bytes if they are an image, and otherwise the video.
    explicit TencentImageAndVideoMessageObjV1(const Bytes &image = {}, const Text &videoUrl = {});

    bool isVaild() const override;

    const TencentImageMessageObjV1 &objImageMessage() const { return m_image; }
    const TencentVideoMessageV1 &objVideoMessage() const { return m_video; }
    void setObjImageMessage(TencentImageMessageObjV1 image);
    void setObjVideoMessage(TencentVideoMessageV1 video);
    void setDataImage(const Bytes &image);
    void setVideoUrl(const Text &url);

private:
    void encode(platform::ArchivedObject &archive) const override;
    void decode(const platform::ArchivedObject &archive) override;

    TencentImageMessageObjV1 m_image;
    TencentVideoMessageV1 m_video;
};

} // namespace qq
