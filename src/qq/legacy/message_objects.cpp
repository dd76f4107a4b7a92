#include "qq/legacy/message_objects.h"

#include "platform/pictures/picture.h"
#include "qq/core/archiving.h"

namespace qq {
namespace {

using platform::ArchivedObject;
using platform::integerOf;

constexpr qsizetype kMaxFieldLength = 1 << 20;
constexpr qsizetype kMaxImageBytes = 10 << 20;

constexpr char kBaseClass[] = "TencentBaseMessageObj";
constexpr char kTextClass[] = "TencentTextMessageObjV1";
constexpr char kImageClass[] = "TencentImageMessageObjV1";
constexpr char kAudioClass[] = "TencentAudioMessageObjV1";
constexpr char kVideoClass[] = "TencentVideoMessageV1";
constexpr char kImageAndVideoClass[] = "TencentImageAndVideoMessageObjV1";

template <typename T>
std::shared_ptr<TencentBaseMessageObj> make() {
    return std::make_shared<T>();
}

constexpr std::pair<const char *, std::shared_ptr<TencentBaseMessageObj> (*)()> kFactories[] = {
    {kTextClass, make<TencentTextMessageObjV1>},
    {kImageClass, make<TencentImageMessageObjV1>},
    {kAudioClass, make<TencentAudioMessageObjV1>},
    {kVideoClass, make<TencentVideoMessageV1>},
    {kImageAndVideoClass, make<TencentImageAndVideoMessageObjV1>},
    {kBaseClass, make<TencentBaseMessageObj>}};

bool allFit(const auto &...fields) {
    return ((lengthOf(fields) <= kMaxFieldLength) && ...);
}

bool isImage(const Bytes &bytes) {
    return bytes && !platform::decodeImage(*bytes).isNull();
}

template <typename T>
T partIn(const QVariant &value) {
    const auto part = std::dynamic_pointer_cast<T>(TencentBaseMessageObj::fromArchived(value));
    return part ? *part : T();
}

} // namespace

QStringList TencentBaseMessageObj::classNames() {
    QStringList names;
    for (const auto &[name, factory] : kFactories)
        names.append(name);
    return names;
}

std::shared_ptr<TencentBaseMessageObj> TencentBaseMessageObj::fromArchived(const QVariant &value) {
    for (const auto &[name, factory] : kFactories) {
        if (const auto archive = archivedObject(value, name)) {
            auto object = factory();
            object->decode(*archive);
            return object;
        }
    }
    return nullptr;
}

bool TencentBaseMessageObj::isVaild() const {
    return allFit(sName);
}

QVariant TencentBaseMessageObj::archived() const {
    ArchivedObject archive;
    encode(archive);
    return QVariant::fromValue(archive);
}

void TencentBaseMessageObj::encode(ArchivedObject &archive) const {
    archive = {
        .classes = {kBaseClass},
        .fields = {{"sName", toVariant(sName)}, {"dictExpandInfo", toVariant(dictExpandInfo)}},
        .scalars = {{"nVersion", qint64(nVersion)}}};
}

void TencentBaseMessageObj::decode(const ArchivedObject &archive) {
    nVersion = Version(integerOf(archive.value("nVersion")));
    readField(archive, "sName", sName);
    readField(archive, "dictExpandInfo", dictExpandInfo);
}

bool TencentTextMessageObjV1::isValid() const {
    return isVaild() && allFit(sText);
}

void TencentTextMessageObjV1::encode(ArchivedObject &archive) const {
    TencentBaseMessageObj::encode(archive);
    archive.classes.prepend(kTextClass);
    archive.fields.insert("sText", toVariant(sText));
}

void TencentTextMessageObjV1::decode(const ArchivedObject &archive) {
    TencentBaseMessageObj::decode(archive);
    readField(archive, "sText", sText);
}

bool TencentImageMessageObjV1::isVaild() const {
    return TencentBaseMessageObj::isVaild() && lengthOf(dataImage) <= kMaxImageBytes &&
           allFit(sUrl, sDescription, dataThumbImage) &&
           (m_type != Type::Url || hasContent(sUrl)) &&
           (m_type != Type::Data || isImage(dataImage));
}

void TencentImageMessageObjV1::encode(ArchivedObject &archive) const {
    TencentBaseMessageObj::encode(archive);
    archive.classes.prepend(kImageClass);
    archive.fields.insert({{"dataImage", toVariant(dataImage)},
                           {"sUrl", toVariant(sUrl)},
                           {"dataThumbImage", toVariant(dataThumbImage)},
                           {"description", toVariant(sDescription)}});
    archive.scalars.insert({{"imageWidth", double(float(szImage.width()))},
                            {"imageHeight", double(float(szImage.height()))},
                            {"nType", qint32(m_type)}});
}

void TencentImageMessageObjV1::decode(const ArchivedObject &archive) {
    TencentBaseMessageObj::decode(archive);
    readField(archive, "dataImage", dataImage);
    readField(archive, "sUrl", sUrl);
    readField(archive, "dataThumbImage", dataThumbImage);
    readField(archive, "description", sDescription);
    szImage = {platform::doubleOf(archive.value("imageWidth")),
               platform::doubleOf(archive.value("imageHeight"))};
    m_type = Type(integerOf(archive.value("nType")));
}

bool TencentMediaMessageObj::isVaild() const {
    return TencentBaseMessageObj::isVaild() &&
           allFit(sUrl, sImagePreviewUrl, sDescription, dataImagePreview);
}

void TencentMediaMessageObj::encode(ArchivedObject &archive) const {
    TencentBaseMessageObj::encode(archive);
    archive.fields.insert({{"sUrl", toVariant(sUrl)},
                           {"sImagePreviewUrl", toVariant(sImagePreviewUrl)},
                           {"dataImagePreview", toVariant(dataImagePreview)},
                           {"description", toVariant(sDescription)}});
}

void TencentMediaMessageObj::decode(const ArchivedObject &archive) {
    TencentBaseMessageObj::decode(archive);
    readField(archive, "sUrl", sUrl);
    readField(archive, "sImagePreviewUrl", sImagePreviewUrl);
    readField(archive, "dataImagePreview", dataImagePreview);
    readField(archive, "description", sDescription);
}

void TencentAudioMessageObjV1::encode(ArchivedObject &archive) const {
    TencentMediaMessageObj::encode(archive);
    archive.classes.prepend(kAudioClass);
}

void TencentVideoMessageV1::encode(ArchivedObject &archive) const {
    TencentMediaMessageObj::encode(archive);
    archive.classes.prepend(kVideoClass);
    archive.scalars.insert("nType", m_type);
}

void TencentVideoMessageV1::decode(const ArchivedObject &archive) {
    TencentMediaMessageObj::decode(archive);
    m_type = integerOf(archive.value("nType"));
}

TencentImageAndVideoMessageObjV1::TencentImageAndVideoMessageObjV1(const Bytes &image,
                                                                   const Text &videoUrl)
    : TencentBaseMessageObj(Version::ImageAndVideo) {
    if (isImage(image))
        m_image.dataImage = image;
    else
        m_video.sUrl = videoUrl;
}

bool TencentImageAndVideoMessageObjV1::isVaild() const {
    return TencentBaseMessageObj::isVaild() && m_image.isVaild() && m_video.isVaild();
}

void TencentImageAndVideoMessageObjV1::setObjImageMessage(TencentImageMessageObjV1 image) {
    m_image = std::move(image);
    setDataImage(m_image.dataImage);
}

void TencentImageAndVideoMessageObjV1::setObjVideoMessage(TencentVideoMessageV1 video) {
    m_video = std::move(video);
    setVideoUrl(m_video.sUrl);
}

void TencentImageAndVideoMessageObjV1::setDataImage(const Bytes &image) {
    m_image.dataImage = image;
    if (isImage(image))
        m_video.sUrl.reset();
}

void TencentImageAndVideoMessageObjV1::setVideoUrl(const Text &url) {
    m_video.sUrl = url;
    if (hasContent(url))
        m_image.dataImage.reset();
}

void TencentImageAndVideoMessageObjV1::encode(ArchivedObject &archive) const {
    TencentBaseMessageObj::encode(archive);
    archive.classes.prepend(kImageAndVideoClass);
    archive.fields.insert(
        {{"imageMessage", m_image.archived()}, {"videoMessage", m_video.archived()}});
}

void TencentImageAndVideoMessageObjV1::decode(const ArchivedObject &archive) {
    TencentBaseMessageObj::decode(archive);
    m_image = partIn<TencentImageMessageObjV1>(archive.value("imageMessage"));
    m_video = partIn<TencentVideoMessageV1>(archive.value("videoMessage"));
}

} // namespace qq
