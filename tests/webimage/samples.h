#pragma once

#include "platform/net/raw_url.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "webimage/image/image.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gmock/gmock.h>

#include <mutex>

namespace webimage {

using Fault = support::LoopbackService::Fault;
using platform::RawUrl;
using support::settle;
using support::waitUntil;
using testing::ElementsAre;

inline QImage plain(const QColor &color, QSize size = {4, 2}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

/// Does not compress, so that half of its file holds half of its rows.
inline QImage noise() {
    QImage image(128, 128, QImage::Format_RGB32);
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(image.bits()), 128 * 128);
    return image.convertToFormat(QImage::Format_RGB888);
}

inline QByteArray encoded(const QImage &image, const char *format = "PNG") {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return buffer.data();
}

inline QByteArray png(const QColor &color) {
    return encoded(plain(color));
}

/// One pixel, red and blue in turn. The delays are in hundredths; -1 leaves a frame without one.
inline QByteArray gif(const QList<int> &delays) {
    QByteArray data = "GIF89a" + QByteArray::fromHex("0100 0100 800000 ff0000 0000ff");
    bool blue = false;
    for (const int delay : delays) {
        if (delay >= 0)
            data += QByteArray::fromHex("21f90400") + char(delay) + QByteArray(3, 0);
        data += QByteArray::fromHex("2c 00000000 01000100 00 0202");
        data += QByteArray::fromHex(std::exchange(blue, !blue) ? "4c0100" : "440100");
    }
    return data + ';';
}

/// Of the top left pixel; invalid for no picture.
inline QColor colorOf(const platform::Picture &picture) {
    return picture.isNull() ? QColor() : picture.toImage().pixelColor(0, 0);
}

inline QColor colorOf(const Image &image) {
    return colorOf(image.picture());
}

/// Collects what a callback is given, on any thread.
template <typename T>
class Recorder {
public:
    auto callback() const {
        return [log = m_log](const auto &...values) {
            const std::lock_guard lock(log->mutex);
            log->values.append(T{values...});
        };
    }

    QList<T> values() const {
        const std::lock_guard lock(m_log->mutex);
        return m_log->values;
    }

    /// Runs the event loop until there is a value at `index`.
    T await(qsizetype index = 0) const {
        EXPECT_TRUE(waitUntil([&] { return values().size() > index; }));
        return values().value(index);
    }

private:
    struct Log {
        std::mutex mutex;
        QList<T> values;
    };
    std::shared_ptr<Log> m_log = std::make_shared<Log>();
};

/// A server with "/red" and "/blue", "/slow" (green) that waits for the release, and "/half" that
/// sends half of its rows before it.
class ImageService : public testing::Test {
protected:
    ImageService() {
        service.answer("/red", {.body = png(Qt::red)});
        service.answer("/blue", {.body = png(Qt::blue)});
        service.answer("/slow", {.body = png(Qt::green), .fault = Fault::Stall});
        service.answer("/half", {.body = encoded(noise()), .fault = Fault::StallHalfway});
    }

    RawUrl url(const QString &path) const { return RawUrl(service.url(path)); }

    QStringList requestedTargets() const {
        QStringList targets;
        for (const auto &request : service.requests())
            targets.append(request.target);
        return targets;
    }

    support::LoopbackService service;
};

} // namespace webimage
