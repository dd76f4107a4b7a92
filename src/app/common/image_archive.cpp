#include "app/common/image_archive.h"

#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/keyed_archive.h"

namespace app {
namespace {

using platform::ArchivedObject;
using platform::Picture;

const QString kClass = "Image";
// Every archive holds the picture's pixels, as companion applications expect of an image. Earlier
// versions kept a skin by its name alone, and users still have such files.
const QString kNameField = "name";
const QString kDataField = "data";

QString pathOf(const QString &name) {
    return platform::documentsDirectory() + '/' + name;
}

Picture savedImage(const QString &name) {
    if (!platform::isPathComponent(name))
        return {};
    const platform::Result<QByteArray> bytes = platform::readFile(pathOf(name));
    if (!bytes)
        return {};
    const auto object =
        platform::unarchive(*bytes, {kClass}).value_or(QVariant()).value<ArchivedObject>();
    const Picture picture = object.fields.contains(kNameField)
                                ? Picture::named(object.value(kNameField).toString())
                                : platform::decodeImage(object.value(kDataField).toByteArray());
    // The name can come from damaged defaults, and must not cost another file its place.
    if (picture.isNull() && name.endsWith(".jpg"))
        platform::moveAside(pathOf(name));
    return picture;
}

} // namespace

void saveImage(const Picture &picture, const QString &name) {
    if (picture.isNull() || !platform::isPathComponent(name))
        return;
    ArchivedObject object = {.classes = {kClass}};
    object.fields.insert(kDataField, platform::encodePng(picture.toImage()));
    const auto saved =
        platform::writeFile(pathOf(name), *platform::archive(QVariant::fromValue(object)));
    if (!saved)
        platform::log("quorbela: cannot save " + saved.error().description());
}

Picture getImageWithSaveBGViewName(const QString &name) {
    if (const Picture saved = savedImage(name); !saved.isNull())
        return saved;
    for (int number = 1; number <= kSkinCount; ++number) {
        if (name == skinName(number))
            return Picture::named(name);
    }
    return {};
}

Picture getImageWithSavePhotoName(const QString &name) {
    if (const Picture saved = savedImage(name); !saved.isNull())
        return saved;
    return Picture::named(name == "bgPhoto.jpg" ? "bgImage.jpg" : "userPhoto.jpg");
}

QString skinName(int number) {
    return QString("background%1.jpg").arg(number);
}

} // namespace app
