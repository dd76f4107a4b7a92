#include "share/share_data.h"

#include "platform/log.h"
#include "platform/pictures/picture.h"

namespace share {
namespace {

QString &storedAppKey() {
    static auto *key = new QString;
    return *key;
}

} // namespace

ShareImage::ShareImage(const QImage &image) {
    if (!image.isNull())
        m_value = image;
}

ShareImage::ShareImage(const QByteArray &bytes) : m_value(bytes) {}

QImage ShareImage::image() const {
    if (const auto *image = std::get_if<QImage>(&m_value))
        return *image;
    return bytes() ? platform::decodeImage(*bytes()) : QImage();
}

std::optional<QByteArray> ShareImage::bytes() const {
    const auto *bytes = std::get_if<QByteArray>(&m_value);
    return bytes ? std::optional(*bytes) : std::nullopt;
}

std::optional<QByteArray> ShareImage::bytesOrJpeg(double quality) const {
    if (const auto *image = std::get_if<QImage>(&m_value))
        return platform::encodeJpeg(*image, quality);
    return bytes();
}

REZuzoviUrlResource::REZuzoviUrlResource(ResourceType type, QString url) : m_url(std::move(url)) {
    if (type >= ResourceType::None && type <= ResourceType::Web)
        m_type = type;
    else
        platform::log(QString("share: there is no resource type %1").arg(int(type)));
}

REZuzoviData &REZuzoviData::defaultData() {
    static auto *data = new REZuzoviData;
    return *data;
}

void REZuzoviData::setAppKey(const QString &key) {
    storedAppKey() = key;
}

const QString &REZuzoviData::appKey() {
    return storedAppKey();
}

REZuzoviPlatformData REZuzoviData::platformData(const QString &name) const {
    return extConfig.snsDataDictionary.value(name);
}

Text REZuzoviData::textFor(const QString &name) const {
    const Text own = platformData(name).shareText;
    return own ? own : shareText;
}

Text REZuzoviData::titleFor(const QString &name) const {
    const Text own = platformData(name).title;
    return own ? own : extConfig.title;
}

REZuzoviUrlResource REZuzoviData::resourceFor(const QString &name) const {
    const REZuzoviUrlResource own = platformData(name).urlResource;
    return own ? own : urlResource;
}

} // namespace share
