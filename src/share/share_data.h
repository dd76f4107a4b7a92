#pragma once

#include <QImage>
#include <QMap>

#include <any>
#include <optional>
#include <variant>

/// Sharing and logging in through other applications. The framework shows the sheet and keeps the
/// accounts; the adapters in handlers/ speak to each platform. Main thread.
namespace share {

/// A text that was not given differs from an empty one: only the first falls back on another.
using Text = std::optional<QString>;

inline const QString kWechatSession = QStringLiteral("wxsession");
inline const QString kWechatTimeline = QStringLiteral("wxtimeline");
inline const QString kWechatFavorite = QStringLiteral("wxfavorite");
inline const QString kQQ = QStringLiteral("qq");
inline const QString kQzone = QStringLiteral("qzone");
inline const QString kSina = QStringLiteral("sina");
inline const QString kTencent = QStringLiteral("tencent");

/// A picture given as pixels, or as a file's bytes, which then travel unchanged.
class ShareImage {
public:
    ShareImage() = default;
    ShareImage(const QImage &image);
    ShareImage(const QByteArray &bytes);

    explicit operator bool() const { return m_value.index() != 0; }

    /// Null without a picture, and for bytes that are none.
    QImage image() const;
    /// Only if it was given so.
    std::optional<QByteArray> bytes() const;
    /// The given bytes, or else a JPEG of this quality.
    std::optional<QByteArray> bytesOrJpeg(double quality) const;

private:
    std::variant<std::monostate, QImage, QByteArray> m_value;
};

enum class ResourceType { None = 0, Image = 1, Video = 2, Music = 3, Web = 4 };

/// Something on the web that a share points to.
class REZuzoviUrlResource {
public:
    REZuzoviUrlResource() = default;
    /// An unknown type is logged and taken as `None`.
    REZuzoviUrlResource(ResourceType type, QString url);

    ResourceType resourceType() const { return m_type; }
    const QString &url() const { return m_url; }
    explicit operator bool() const { return m_type != ResourceType::None; }

private:
    ResourceType m_type = ResourceType::None;
    QString m_url;
};

enum class WechatMessageType {
    /// Chosen by what there is to share.
    Automatic = 0,
    Text = 1,
    Image = 2,
    App = 3,
    Web = 4,
    Music = 5,
    Video = 6,
    Emoticon = 7,
    /// The configuration's `wxMediaObject`.
    Other = 8
};

enum class QQMessageType { Automatic = 0, Image = 1 };

/// What one platform is to get instead of the shared values.
struct REZuzoviPlatformData {
    Text shareText;
    ShareImage shareImage;
    REZuzoviUrlResource urlResource;
    Text title;
    Text url;

    WechatMessageType wxMessageType = WechatMessageType::Automatic;
    std::optional<QByteArray> fileData;
    Text extInfo;
    QQMessageType qqMessageType = QQMessageType::Automatic;
};

struct REZuzoviExtConfig {
    /// By platform name.
    QMap<QString, REZuzoviPlatformData> snsDataDictionary;
    Text title;
    WechatMessageType wxMessageType = WechatMessageType::Automatic;
    /// A `wechat::MediaObject`, of which the framework itself knows nothing.
    std::any wxMediaObject;
};

struct REZuzoviData {
    Text shareText;
    ShareImage shareImage;
    REZuzoviUrlResource urlResource;
    REZuzoviExtConfig extConfig;

    /// What the sheet shares; it sets the text and the picture.
    static REZuzoviData &defaultData();

    /// The application's key is only kept: there is no share service to tell it to.
    static void setAppKey(const QString &key);
    static const QString &appKey();

    REZuzoviPlatformData platformData(const QString &name) const;
    /// Each of these takes the platform's own value before the shared one.
    Text textFor(const QString &name) const;
    Text titleFor(const QString &name) const;
    REZuzoviUrlResource resourceFor(const QString &name) const;
};

} // namespace share
