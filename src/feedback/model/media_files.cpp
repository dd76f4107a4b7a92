#include "feedback/model/media_files.h"

#include "feedback/feedback_util.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/pictures/picture.h"
#include "platform/serial_queue.h"
#include "platform/storage/files.h"

namespace feedback {
namespace {

constexpr int kThumbHeight = 50;
constexpr double kJpegQuality = 0.9;
const QString kThumbPrefix = "thumb";

QImage noHigherThan(int height, const QImage &image) {
    return image.height() > height ? FeedbackUtil::resizeImage(image, {0, height}, true) : image;
}

void write(const QString &fileName, const QByteArray &bytes) {
    if (const auto written = platform::writeFile(imageDirectory() + '/' + fileName, bytes);
        !written)
        platform::log(written.error().description());
}

} // namespace

QString rudorRootDirectory() {
    return platform::documentsDirectory() + "/rudorrt";
}

QString imageDirectory() {
    return rudorRootDirectory() + "/reported_media";
}

QString recordingsDirectory() {
    const QString path = imageDirectory() + "/wav";
    confirmDirectory(path);
    return path;
}

void confirmDirectory(const QString &path) {
    if (const auto made = platform::makeDirectory(path); !made)
        platform::log("create directory error - " + made.error().description());
}

bool checkImageSizeOutOfBounds(const QImage &image) {
    const QSizeF size = image.deviceIndependentSize();
    const QSize screen = platform::screenSize();
    return std::max(size.width(), size.height()) > std::max(screen.width(), screen.height());
}

void handleImageData(const QImage &image, std::function<void(const QString &)> done,
                     QImageIOHandler::Transformations orientation) {
    static auto *queue = new platform::SerialQueue("feedback pictures");
    queue->post([image, done = std::move(done), orientation] {
        QImage prepared = FeedbackUtil::fixOrientation(image, orientation);
        if (checkImageSizeOutOfBounds(prepared))
            prepared = noHigherThan(platform::screenSize().height(), prepared);
        const QString name = FeedbackUtil::uuidString();
        saveImage(prepared, name, false);
        platform::callLater([done, name] { done(name); });
    });
}

void saveImage(const QImage &image, const QString &name, bool toPng) {
    if (image.isNull() || !platform::isPathComponent(name))
        return;
    write(name, toPng ? platform::encodePng(image) : platform::encodeJpeg(image, kJpegQuality));
    savethumbImage(image, name);
}

void savethumbImage(const QImage &image, const QString &name) {
    if (!image.isNull() && platform::isPathComponent(name))
        write(kThumbPrefix + name, platform::encodePng(FeedbackUtil::resizeImage(
                                       image, {kThumbHeight, kThumbHeight}, true)));
}

std::optional<QByteArray> imageDataWithName(const QString &name) {
    if (!platform::isPathComponent(name))
        return std::nullopt;
    const auto bytes = platform::readFile(imageDirectory() + '/' + name);
    return bytes ? std::optional(*bytes) : std::nullopt;
}

QImage thumbImageWithName(const QString &name) {
    const auto bytes = name.isEmpty() ? std::nullopt : imageDataWithName(kThumbPrefix + name);
    return bytes ? platform::decodeImage(*bytes) : QImage();
}

} // namespace feedback
