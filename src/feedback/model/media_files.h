#pragma once

#include <QImage>
#include <QImageIOHandler>

#include <functional>
#include <optional>

/// The client's folders, and the pictures in them. A name counts only as one path component, since
/// the service chooses some. Any thread.
namespace feedback {

QString rudorRootDirectory();
QString imageDirectory();
/// Created when asked for.
QString recordingsDirectory();
/// Creates the folder with its parents, and logs a failure.
void confirmDirectory(const QString &path);
/// Confirms the pictures' folder.
inline void checkRudorDirectory() {
    confirmDirectory(imageDirectory());
}

/// Whether the image's longer side is longer than the screen's.
bool checkImageSizeOutOfBounds(const QImage &image);

/// Off the main thread turns the image upright, shrinks it to the screen's height and stores it.
/// Then calls `done` with its new name on the main thread, also if it could not be written.
void handleImageData(const QImage &image, std::function<void(const QString &name)> done,
                     QImageIOHandler::Transformations orientation = {});

/// Writes the picture and its thumbnail, and logs a failure.
void saveImage(const QImage &image, const QString &name, bool toPng);
/// The thumbnail is 50 high, a small picture's too, so that every picture row looks alike.
void savethumbImage(const QImage &image, const QString &name);

std::optional<QByteArray> imageDataWithName(const QString &name);
/// Null when there is none.
QImage thumbImageWithName(const QString &name);

} // namespace feedback
