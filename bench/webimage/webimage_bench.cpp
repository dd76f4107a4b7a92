#include "bench/ratio.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/png.h"
#include "platform/storage/files.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "support/png_files.h"
#include "webimage/image/decoding.h"
#include "webimage/image/formats.h"
#include "webimage/manager.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace webimage;

const QString kKey = "http://images.invalid/a/picture.jpg";
const QString kPngKey = "http://images.invalid/a/picture.png";

QImage background() {
    return platform::Picture::named("background2").toImage().scaled(300, 300);
}

QByteArray photo() {
    return platform::encodeJpeg(background(), 0.8);
}

/// `work` done `count` times in a row, none of its results left out by the optimiser.
template <typename Work>
std::function<void()> repeatedly(int count, Work work) {
    return [count, work] {
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(work());
    };
}

void measureHits() {
    ImageCache cache("hits");
    const Image image(QImage::fromData(photo()));
    cache.storeImage(image, false, photo(), kKey, true);
    support::settle();

    std::mutex mutex;
    const QHash<QString, Image> table = {{kKey, image}};
    const auto [ours, lookUp] = bench::bestTakingTurns(
        repeatedly(200'000, [&] { return cache.imageFromMemoryCacheForKey(kKey); }),
        repeatedly(200'000,
                   [&] {
                       const std::lock_guard lock(mutex);
                       return table.value(kKey);
                   }),
        9);
    bench::reportAtMost("a memory hit, to a locked hash look-up", ours / lookUp, 2);

    // A drawing with a gradient and a transparent corner, as icons and screenshots are.
    QImage drawing = background();
    drawing.convertTo(QImage::Format_ARGB32);
    drawing.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QByteArray png = platform::encodePng(drawing);
    cache.storeImage(Image(drawing), false, png, kPngKey, true);
    support::settle();

    cache.dropMemCache();
    for (const auto &[key, format] : {std::pair(kKey, "JPEG"), std::pair(kPngKey, "PNG")}) {
        const QString path = cache.defaultCachePathForKey(key);
        const auto [ours, direct] = bench::bestTakingTurns(
            repeatedly(100, [&, key = key] { return cache.imageFromDiskCacheForKey(key); }),
            repeatedly(100, [&] { return QImage::fromData(*platform::readFile(path), format); }));
        bench::reportAtMost(
            QString("a disk hit, to reading and decoding the file (%1; %2 µs, %3 µs)")
                .arg(format)
                .arg(ours * 1e4, 0, 'f', 0)
                .arg(direct * 1e4, 0, 'f', 0),
            ours / direct, 1.2);
    }
}

/// A whole, valid PNG too large to decode, at each way in, to Qt's reader refusing the same bytes.
void measureRefusals() {
    const QByteArray large = support::pngOfZeros(30000, 30000, support::PngColours::Rgba);
    const QByteArray half = large.first(large.size() / 2);
    ImageCache cache("refusals");
    const QString path = cache.defaultCachePathForKey(kPngKey);
    std::ignore = platform::writeFile(path, large, platform::Durability::Cached);
    const platform::QuietPictureReading quiet;
    const auto qts = [](const QByteArray &bytes) { return QImage::fromData(bytes, "PNG"); };
    const std::pair<const char *, std::function<bool(const QByteArray &)>> ways[] = {
        {"decoded", [](const QByteArray &bytes) { return platform::decodeImage(bytes).isNull(); }},
        {"told decodable",
         [](const QByteArray &bytes) { return !platform::isDecodableImage(bytes); }},
        {"checked", [](const QByteArray &bytes) { return platform::isDamagedPng(bytes); }},
        {"taken as an image", [](const QByteArray &bytes) { return !imageWithData(bytes); }},
        {"asked whether cut short", [](const QByteArray &bytes) { return isCutShort(bytes); }},
    };
    for (const auto &[name, refuses] : ways) {
        const auto [ours, theirs] =
            bench::bestTakingTurns(repeatedly(1000, [&] { return refuses(large); }),
                                   repeatedly(1000, [&] { return qts(large); }));
        bench::reportAtMost(
            QString("a PNG too large to decode, %1, to Qt's reader refusing it (%2 µs, %3 µs)")
                .arg(name)
                .arg(ours * 1000, 0, 'g', 2)
                .arg(theirs * 1000, 0, 'g', 2),
            ours / theirs, 2);
    }
    {
        const auto [ours, theirs] =
            bench::bestTakingTurns(repeatedly(1000, [&] { return !partialImageWithData(half); }),
                                   repeatedly(1000, [&] { return qts(half); }));
        bench::reportAtMost(
            QString("half of it, decoded as it comes, to Qt's reader refusing that (%1 µs, %2 µs)")
                .arg(ours * 1000, 0, 'g', 2)
                .arg(theirs * 1000, 0, 'g', 2),
            ours / theirs, 2);
    }
    {
        const auto [ours, theirs] = bench::bestTakingTurns(
            repeatedly(20, [&] { return !cache.imageFromDiskCacheForKey(kPngKey); }),
            repeatedly(20, [&] { return qts(*platform::readFile(path)); }));
        bench::reportAtMost(
            QString(
                "it found on disk, to reading the file and Qt's reader refusing it (%1 µs, %2 µs)")
                .arg(ours / 20 * 1e6, 0, 'f', 1)
                .arg(theirs / 20 * 1e6, 0, 'f', 1),
            ours / theirs, 2);
    }
}

void measureDownloads() {
    constexpr int kImages = 1000;
    constexpr int kAtOnce = 6;
    support::LoopbackService service;
    service.answer("*", {.body = photo()});
    const auto address = [&](int number) { return service.url("/" + QString::number(number)); };
    std::atomic<int> done = 0;
    const auto untilAllCame = [&](const std::function<void()> &start) {
        return [&, start] {
            done = 0;
            start();
            std::ignore = support::waitUntil([&] { return done == kImages; });
        };
    };

    QNetworkAccessManager network;
    int next = 0;
    const std::function<void()> fetchNext = [&] {
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address(next++))));
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            QThreadPool::globalInstance()->start([&done, bytes = reply->readAll()] {
                done += !QImage::fromData(bytes, "JPEG").isNull();
            });
            reply->deleteLater();
            if (next < kImages)
                fetchNext();
        });
    };
    const auto [ours, bare] = bench::bestTakingTurns(
        untilAllCame([&] {
            for (int i = 0; i < kImages; ++i) {
                WebImageDownloader::sharedDownloader().downloadImageWithURL(
                    platform::RawUrl(address(i)), {}, {},
                    [&](const DownloadResult &result) { done += bool(result.image); });
            }
        }),
        untilAllCame([&] {
            for (next = 0; next < kAtOnce;)
                fetchNext();
        }),
        // A round is a third of a second of work on several threads, which a busy machine slows
        // for whole rounds at a time: nine turns now and then left one side no quiet round.
        15);
    // Rates: the inverse of the times.
    bench::reportAtLeast("rate of 1,000 downloads, to bare Qt requests'", bare / ours, 0.8);
}

/// What the file system itself takes to list, examine and remove every file of `folder`, asked as
/// the cleaning asks it: the whole folder examined first, then each file removed, both by its
/// whole path, whose look-up in a folder of many files is part of what grows.
void removeBarely(const QString &folder) {
    const QByteArray name = QFile::encodeName(folder);
    DIR *directory = opendir(name.constData());
    if (!directory)
        qFatal("The cache's folder is missing");
    std::vector<std::string> paths;
    while (const dirent *entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string path = name.toStdString() + '/' + entry->d_name;
        struct stat status {};
        if (lstat(path.c_str(), &status) == 0)
            paths.push_back(std::move(path));
    }
    closedir(directory);
    for (const std::string &path : paths)
        unlink(path.c_str());
}

void measureCleaning() {
    ImageCache cache("cleaning");
    cache.maxCacheSize = 1;
    const auto filling = [&](int files) {
        return [&cache, files] {
            for (int i = 0; i < files; ++i)
                std::ignore = platform::writeFile(cache.defaultCachePathForKey(QString::number(i)),
                                                  "bytes", platform::Durability::Cached);
        };
    };
    const auto clean = [&] {
        cache.cleanDisk();
        cache.ioQueue().drain();
    };
    // On the cache's own thread, handed over and waited for alike: a thread that shares its core
    // with a busy process runs slower, and the two must not be on different ones.
    const auto bare = [&] {
        cache.ioQueue().post([&cache] { removeBarely(cache.diskCachePath()); });
        cache.ioQueue().drain();
    };
    const std::vector<double> best =
        bench::bestTakingTurns({clean, clean, bare, bare}, 15,
                               {filling(10'000), filling(1000), filling(10'000), filling(1000)});
    const double fileSystems = best[2] / best[3];
    std::printf("cleaning 10,000 files %.1f ms, 1,000 %.1f ms; the bare calls %.1f ms, %.1f ms\n",
                best[0] * 1e3, best[1] * 1e3, best[2] * 1e3, best[3] * 1e3);
    // Ten times the files take the file system itself ten and a half to twelve times as long to
    // list, examine and remove, more or less from run to run, as the bare calls measure: the
    // cleaning cannot grow by less than that. Its own work, a path and an entry for each file and a
    // sort, is a tenth of its time or less, and only the sort grows faster than the files; a tenth
    // on top covers that and the wobble of two ratios of best rounds.
    bench::reportAtMost("cleaning 10,000 files, to 1,000", best[0] / best[1], fileSystems * 1.1);
}

} // namespace

void bench::run(const QStringList &) {
    measureHits();
    measureRefusals();
    measureDownloads();
    measureCleaning();
}
