#pragma once

#include "platform/quiet_warnings.h"

#include <QImage>

#include <optional>

class QPainter;

namespace platform {

/// Something to show: one of our drawings, which is sharp at any size, or a raster image.
/// A cheap value.
class Picture {
public:
    Picture() = default;
    /// The image's device pixel ratio is its scale.
    Picture(QImage image);

    /// The drawing resources/pictures/NAME.svg; null when there is none. A raster suffix and "@2x"
    /// are ignored, so "menu.png" and "menu" are the same. A library keeps its drawings in a
    /// folder: "feedback/bubble".
    static Picture named(const QString &name);

    bool isNull() const;
    /// The natural size in points.
    QSizeF size() const;
    /// The drawing's name without suffix; empty for a raster image.
    const QString &name() const { return m_name; }

    /// The pixels: a drawing at the screen's scale, a raster image as it is. Any thread.
    QImage toImage() const;
    /// Stretches the picture over `target`. Main thread.
    void paint(QPainter &painter, const QRectF &target) const;
    /// As `paint`, keeping no rendering, only the drawing's parsed form: for a large drawing that
    /// is shown rarely, whose rendering would cost more memory than drawing it again costs time.
    /// Main thread.
    void paintAfresh(QPainter &painter, const QRectF &target) const;
    /// Drops what painting kept of this drawing, at every size: for one that is not shown again
    /// soon, such as one that covers the whole screen once. Nothing for a raster image. Main
    /// thread.
    void forgetRenderings() const;
    /// Whether painting keeps a rendering of this drawing at any size. Main thread.
    bool hasRenderings() const;

    bool operator==(const Picture &other) const;

private:
    QImage render(QSize pixels) const;
    QString renderingSource() const;

    QString m_name;
    QImage m_image;
};

/// Decodes PNG, JPEG, GIF, WebP, BMP or TIFF and turns it upright. Null for anything else, for
/// damaged bytes and for an enormous image. A PNG is read once, quietly, into the format, colour
/// table and colour space that Qt's reader would give it. Any thread.
QImage decodeImage(const QByteArray &bytes);
/// Whether `decodeImage` would give a picture, at a fraction of its cost for a JPEG. Any thread.
bool isDecodableImage(const QByteArray &bytes);

/// The size of the picture in the file, read from as little of its start as gives it; empty for
/// anything that is no picture, or a damaged one. Any thread.
QSize imageSizeOfFile(const QString &path);

/// Keeps the picture readers' complaints about damaged pictures off standard error, where Qt and
/// the TIFF library would print them: a damaged picture is refused, and that is all its caller
/// needs to know. Decoding here calls it; a reader of its own calls it before reading.
void quietenPictureReaders();

/// While one lives, the warnings that Qt gives on this thread are dropped, as those of a reader
/// that seeks past the end of a damaged file. For a reader of outside bytes of its own.
class QuietPictureReading {
public:
    QuietPictureReading();
    ~QuietPictureReading();
    Q_DISABLE_COPY_MOVE(QuietPictureReading)

private:
    QuietWarnings m_quiet;
};

/// Empty when the writer fails. Quiet, as decoding is.
QByteArray encodePng(const QImage &image);
/// `quality` is from 0 to 1. Transparent pixels become white. Empty when the writer fails, as for
/// a side longer than JPEG holds; quiet.
QByteArray encodeJpeg(const QImage &image, double quality);

} // namespace platform
