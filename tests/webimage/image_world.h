#pragma once

#include "platform/clock.h"
#include "platform/pictures/picture.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "webimage/manager.h"

#include <QRandomGenerator>

#include <gmock/gmock.h>

namespace webimage {

using platform::RawUrl;
using support::LoopbackService;
using support::waitUntil;
using Fault = LoopbackService::Fault;

/// Noise, so that the file is as large as the picture.
inline QImage bitmap(int width, int height = 1) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(image.bits()),
                                  qsizetype(width) * height);
    return image.convertToFormat(QImage::Format_RGB888);
}

inline QByteArray png(int width, int height = 1) {
    return platform::encodePng(bitmap(width, height));
}

/// 57 bytes of a PNG whose text chunk claims a gigabyte.
inline QByteArray pngClaimingAGigabyte() {
    return QByteArray::fromHex("89504e470d0a1a0a 0000000d49484452000000010000000108060000001f15c489"
                               "3ffffff074455874") +
           QByteArray("Comment\0abcdefgh", 16);
}

/// One pixel in each frame: opaque red in the first, and then whatever was there is cleared away.
inline QByteArray gif(const QList<char> &hundredths) {
    QByteArray bytes = QByteArray::fromHex("474946383961 0100 0100 80 00 00 ff0000 000000");
    for (qsizetype i = 0; i < hundredths.size(); ++i) {
        bytes += QByteArray::fromHex("21f904 09") + hundredths[i] + QByteArray::fromHex("00 01 00");
        bytes += QByteArray::fromHex("2c 0000 0000 0100 0100 00 02 02") +
                 (i == 0 ? '\x44' : '\x4C') + QByteArray::fromHex("01 00");
    }
    return bytes + ';';
}

/// A server on which "/N" is a picture N pixels wide and everything else is missing.
class ImageWorld : public testing::Test {
protected:
    ImageWorld() {
        platform::freezeClock();
        service.handle("*", [](const LoopbackService::Request &request) {
            const int width = request.path.mid(1).toInt();
            return width > 0 ? LoopbackService::Reply{.body = png(width)}
                             : LoopbackService::Reply{.status = 404};
        });
    }

    RawUrl url(const QString &path) const { return RawUrl(service.url(path)); }

    QStringList paths() const {
        QStringList paths;
        for (const auto &request : service.requests())
            paths.append(request.path);
        return paths;
    }

    /// Every report of one load.
    QList<LoadResult> load(const RawUrl &address, WebImageLoadOptions options = {}) {
        QList<LoadResult> results;
        manager.downloadImageWithURL(address, options, {},
                                     [&](const LoadResult &result) { results.append(result); });
        awaitIdle();
        return results;
    }

    void awaitIdle() {
        EXPECT_TRUE(waitUntil(
            [this] { return !manager.isRunning() && downloader.currentDownloadCount() == 0; }));
        support::settle();
    }

    LoopbackService service;
    ImageCache &cache = ImageCache::sharedImageCache();
    WebImageDownloader &downloader = WebImageDownloader::sharedDownloader();
    WebImageManager &manager = WebImageManager::sharedManager();
};

} // namespace webimage
