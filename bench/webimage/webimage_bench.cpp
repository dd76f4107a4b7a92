#include "bench/ratio.h"
#include "platform/main_thread.h"
#include "platform/storage/files.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "webimage/manager.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

using namespace webimage;

constexpr int kImages = 1000;
constexpr int kConcurrency = 6;

QByteArray sampleJpeg() {
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, x ^ y));
    }
    return platform::encodeJpeg(image, 0.8);
}

void require(bool condition) {
    if (!condition)
        qFatal("an image did not load");
}

void measureMemoryHit() {
    ImageCache cache("memory");
    QHash<QString, Image> hash;
    std::mutex mutex;
    QStringList keys;
    for (int index = 0; index < kImages; ++index) {
        keys.append(QString("http://images.invalid/pictures/%1.jpg").arg(index));
        hash.insert(keys.last(), Image(QImage(1, 1, QImage::Format_RGB32)));
        cache.storeImage(hash[keys.last()], keys.last(), false);
    }
    const auto secondsOf = [&](auto find) {
        return bench::seconds([&] {
            for (int turn = 0; turn < 200 * kImages; ++turn)
                benchmark::DoNotOptimize(find(keys.at(turn * 37 % kImages)));
        });
    };
    const double baseline = secondsOf([&](const QString &key) {
        const std::lock_guard lock(mutex);
        return hash.value(key);
    });
    const double hit =
        secondsOf([&](const QString &key) { return cache.imageFromMemoryCacheForKey(key); });
    bench::reportAtMost("Memory hit / locked hash look-up", hit / baseline, 2);
}

void measureDiskHit() {
    constexpr int kRounds = 501;
    ImageCache cache("disk");
    const QString path = cache.defaultCachePathForKey("key");
    require(platform::writeFile(path, sampleJpeg()).has_value());
    const auto readDirectly = [&] {
        QFile file(path);
        require(file.open(QIODevice::ReadOnly) &&
                !QImage::fromData(file.readAll(), "JPEG").isNull());
    };
    const double baseline = bench::seconds(readDirectly, kRounds);
    const double hit = bench::seconds([&] { require(bool(cache.imageFromDiskCacheForKey("key"))); },
                                      kRounds, [&] { cache.clearMemory(); });
    bench::reportAtMost("Disk hit / reading and decoding the file", hit / baseline, 1.2);
}

/// Keeps as many requests going as the downloader does, and decodes on other threads as it does.
void fetchWithQt(QNetworkAccessManager &network, const QStringList &urls) {
    QThreadPool decoders;
    decoders.setMaxThreadCount(kConcurrency);
    qsizetype started = 0;
    qsizetype done = 0;
    std::function<void()> startNext = [&] {
        if (started == urls.size())
            return;
        QNetworkReply *reply = network.get(QNetworkRequest(urls[started++]));
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            reply->deleteLater();
            decoders.start([&, data = reply->readAll()] {
                require(!QImage::fromData(data, "JPEG").isNull());
                platform::callLater([&] {
                    ++done;
                    startNext();
                });
            });
        });
    };
    for (int slot = 0; slot < kConcurrency; ++slot)
        startNext();
    require(support::waitUntil([&] { return done == urls.size(); }));
}

void fetchWithManager(const QStringList &urls) {
    qsizetype done = 0;
    for (const QString &url : urls) {
        WebImageManager::sharedManager().downloadImageWithURL(
            platform::RawUrl(url), LoadOption::MemoryOnly, {}, [&](const LoadResult &result) {
                require(bool(result.image));
                ++done;
            });
    }
    require(support::waitUntil([&] { return done == urls.size(); }));
}

void measureDownloads() {
    support::LoopbackService service;
    service.answer("*", {.body = sampleJpeg(), .contentType = "image/jpeg"});
    QStringList urls;
    for (int index = 0; index < kImages; ++index)
        urls.append(service.url(QString("/%1.jpg").arg(index)));
    QNetworkAccessManager network;
    // In turns, so that a change in the machine's load falls on both.
    std::array<double, 7> ratios;
    for (double &ratio : ratios) {
        ImageCache::sharedImageCache().clearMemory();
        const double baseline = bench::seconds([&] { fetchWithQt(network, urls); }, 1);
        ratio = baseline / bench::seconds([&] { fetchWithManager(urls); }, 1);
    }
    std::ranges::sort(ratios);
    bench::reportAtLeast("Rate of 1,000 loads / of bare Qt requests", ratios[ratios.size() / 2],
                         0.8);
}

double secondsToClean(int files) {
    ImageCache cache("clean");
    cache.maxCacheSize = 2;
    const auto fill = [&] {
        for (int index = 0; index < files; ++index)
            require(platform::writeFile(cache.defaultCachePathForKey(QString::number(index)), "x",
                                        platform::Durability::Cached)
                        .has_value());
    };
    const auto clean = [&] {
        cache.cleanDisk();
        cache.ioQueue().drain();
    };
    return bench::seconds(clean, 5, fill);
}

} // namespace

void bench::run(const QStringList &) {
    measureMemoryHit();
    measureDiskHit();
    measureDownloads();
    const double baseline = secondsToClean(1000);
    bench::reportAtMost("Cleaning 10,000 files / 1,000", secondsToClean(10'000) / baseline, 12);
}
