#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/data/compression.h"
#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/lifecycle.h"
#include "platform/main_thread.h"
#include "platform/net/raw_url.h"
#include "platform/net/reachability.h"
#include "platform/net/url_coding.h"
#include "platform/notifications.h"
#include "platform/picture.h"
#include "platform/resources.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "platform/storage/files.h"
#include "support/environment.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QColorSpace>
#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>

#include <gmock/gmock.h>
#include <zlib.h>

#include <thread>

namespace platform {
namespace {

using testing::ElementsAre;

TEST(Settings, LaterSourcesWinAndEachRefusalNamesItsKey) {
    ASSERT_TRUE(
        writeFile(xdgConfigHome() + "/quorbela/settings.ini",
                  "[device]\nssid = \" a, b \"\nidiom = tablet\n[app]\nsite = http://h:8080/\n"));
    const auto command = applyCommandLine({"--set", "device/idiom=phone", "QQ41DC00CA://a=b"});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->url, "QQ41DC00CA://a=b");
    EXPECT_EQ(setting("device/ssid"), " a, b ");
    EXPECT_EQ(setting("device/idiom"), "phone");
    EXPECT_EQ(serviceAddress("app/site", "/x"), "http://h:8080/x");
    EXPECT_EQ(serviceAddress("app/forum", "/x"), "http://forum.quorbela.invalid/x");
    // The port that the scheme implies is left out, and no other.
    for (const auto &[base, address] : {std::pair("http://h:80/", "http://h/x"),
                                        {"https://u@h:443", "https://u@h/x"},
                                        {"https://h:80/", "https://h:80/x"},
                                        {"http://h:8080/a:80", "http://h:8080/a:80/x"}}) {
        ASSERT_TRUE(changeSetting("app/site", base));
        EXPECT_EQ(serviceAddress("app/site", "/x"), address) << base;
    }

    for (const QString bad : {"no/such=1", "device/screen=wide", "device/network=fast",
                              "device/battery=nan", "app/site=ftp://h", "app/key"}) {
        const auto refused = applyCommandLine({"--set", bad});
        ASSERT_FALSE(refused) << bad.toStdString();
        EXPECT_TRUE(refused.error().description().contains(bad.section('=', 0, 0)));
    }
    EXPECT_FALSE(applyCommandLine({"--settings", "/no/such/file"}));
}

TEST(Settings, TheExampleIsValidAndPointsNowhere) {
    const QByteArray example = resourceData("settings.example.ini").value();
    ASSERT_TRUE(writeFile(support::homePath("example.ini"), example));
    const Result<void> loaded = loadSettingsFile(support::homePath("example.ini"));
    EXPECT_TRUE(loaded) << loaded.error().description().toStdString();
    for (const QString &line : QString(example).split('\n')) {
        if (!line.startsWith(';') && line.contains("= http")) {
            EXPECT_TRUE(RawUrl(line.section("= ", 1)).host().endsWith(".invalid"))
                << line.toStdString();
        }
    }
}

TEST(Bundle, TheSchemesFollowTheIdsInTheSettings) {
    EXPECT_TRUE(mainBundle().urlSchemes().contains("wb2719046385"));
    // One at a time, with a look between, so that a change of any one of them is seen.
    ASSERT_TRUE(changeSetting("app/weibo_key", "12345"));
    EXPECT_TRUE(mainBundle().urlSchemes().contains("wb12345"));
    ASSERT_TRUE(changeSetting("app/qq_id", "255"));
    EXPECT_TRUE(mainBundle().urlSchemes().contains("QQ000000FF"));
    ASSERT_TRUE(changeSetting("app/wechat_id", "wx1"));
    EXPECT_THAT(mainBundle().urlSchemes(),
                ElementsAre("wx1", "wb12345", "tencent255", "QQ000000FF"));
}

TEST(Pictures, EveryDrawingRenders) {
    int count = 0;
    for (QDirIterator files(":/pictures", {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
         files.hasNext(); ++count) {
        const QString name = files.next().section('/', 2).chopped(4);
        const QImage image = Picture::named(name + "@2x.png").toImage();
        QImage blank = image;
        blank.fill(Qt::transparent);
        EXPECT_NE(image, blank) << name.toStdString();
    }
    EXPECT_GT(count, 0);
    EXPECT_TRUE(decodeImage(*resourceData("pictures/menu.svg")).isNull());
    for (const char *name : {"menu", "menu.PNG", "menu@3X.jpeg", "menu@2x", "menu.jpg"})
        EXPECT_FALSE(Picture::named(name).isNull()) << name;
    for (const char *name : {"menu.png@2x", "menu@4x.png", "menu.gif", "menu@2x@2x.png"})
        EXPECT_TRUE(Picture::named(name).isNull()) << name;
}

TEST(Pictures, TheQuickTestAgreesWithDecoding) {
    QImage colour(240, 160, QImage::Format_RGB32);
    colour.fill(QColor(12, 104, 235));
    const auto encoded = [](const QImage &image, const char *format) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return buffer.data();
    };
    const QByteArray jpeg = encoded(colour, "JPEG");
    // The frame header holds the height and width, big-endian, after its length and precision.
    QByteArray enormous = jpeg;
    const qsizetype frame = enormous.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    enormous.replace(frame + 5, 4, QByteArray::fromHex("4e204e20"));
    const struct {
        const char *name;
        QByteArray bytes;
        bool decodable;
    } cases[] = {
        {"jpeg", jpeg, true},
        {"grey jpeg", encoded(colour.convertToFormat(QImage::Format_Grayscale8), "JPEG"), true},
        {"png", encoded(colour, "PNG"), true},
        {"cut png", encoded(colour, "PNG").left(60), false},
        {"jpeg without its frame", jpeg.left(frame), false},
        {"enormous jpeg", enormous, false},
        {"text", "not a picture", false},
        {"nothing", "", false},
    };
    for (const auto &[name, bytes, decodable] : cases) {
        EXPECT_EQ(!decodeImage(bytes).isNull(), decodable) << name;
        EXPECT_EQ(isDecodableImage(bytes), decodable) << name;
    }

    // Exactly at the reader's limit, and a line beyond it.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const auto cleanup = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    for (const auto &[heightAndWidth, decodable] :
         {std::pair("02000200", true), {"02010200", false}}) {
        QByteArray sized = jpeg;
        sized.replace(frame + 5, 4, QByteArray::fromHex(heightAndWidth));
        EXPECT_EQ(!decodeImage(sized).isNull(), decodable) << heightAndWidth;
        EXPECT_EQ(isDecodableImage(sized), decodable) << heightAndWidth;
    }

    // What was just encoded here is known to decode, but not once a copy of it was changed, nor
    // when it is larger than the reader would take.
    const QByteArray own = encodeJpeg(colour, 0.8);
    QByteArray cut = own;
    cut.truncate(own.indexOf("\xFF\xC0"));
    QByteArray huge = own;
    huge.replace(own.indexOf("\xFF\xC0") + 5, 4, QByteArray::fromHex("4e204e20"));
    for (const auto &[name, bytes, decodable] :
         {std::tuple("own", own, true),
          {"own at the limit", encodeJpeg(colour.scaled(512, 512), 0.8), true},
          {"own beyond the limit", encodeJpeg(colour.scaled(512, 513), 0.8), false},
          {"own without its frame", cut, false},
          {"own made enormous", huge, false}}) {
        EXPECT_EQ(!decodeImage(bytes).isNull(), decodable) << name;
        EXPECT_EQ(isDecodableImage(bytes), decodable) << name;
    }
}

TEST(Pictures, ADamagedPngIsRefusedCheaplyAndQuietly) {
    QImage colour(64, 64, QImage::Format_ARGB32);
    colour.fill(QColor(12, 104, 235));
    colour.setText("Title", "Quorbela");
    colour.setText("Description", QString(200, 'w'));
    const QByteArray png = encodePng(colour);
    // The chunks stand in order after the signature: a length, a type, the data and a checksum.
    const qsizetype text = png.indexOf("tEXt") - 4;
    const qsizetype data = png.indexOf("IDAT") - 4;
    ASSERT_GT(text, 0);
    ASSERT_GT(data, 0);
    const auto changed = [&](qsizetype at, const QByteArray &bytes) {
        return QByteArray(png).replace(at, bytes.size(), bytes);
    };
    // Chunks whose checksums hold, so that only the reader finds what is wrong with them.
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        const QByteArray typed = type + data;
        const uLong sum = crc32(0, reinterpret_cast<const Bytef *>(typed.data()), typed.size());
        return QByteArray::fromHex(QByteArray::number(data.size(), 16).rightJustified(8, '0')) +
               typed +
               QByteArray::fromHex(QByteArray::number(qulonglong(sum), 16).rightJustified(8, '0'));
    };
    const auto header = [&](char depth) {
        return chunk("IHDR", QByteArray::fromHex("0000000200000002") + depth +
                                 QByteArray::fromHex("06000000"));
    };
    QByteArray pixels(64, 0);
    uLongf packed = pixels.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef *>(pixels.data()), &packed,
                       reinterpret_cast<const Bytef *>(QByteArray(2 * 9, 0).data()), 2 * 9),
              Z_OK);
    pixels.truncate(qsizetype(packed));
    const auto file = [&](const QByteArrayList &chunks) {
        return "\x89PNG\r\n\x1A\n" + chunks.join() + chunk("IEND", {});
    };
    const struct {
        const char *name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"with its texts", png, {64, 64}},
        {"a text that fails its checksum", changed(text + 8, "t"), {64, 64}},
        {"a text that claims a gigabyte",
         QByteArray::fromHex("89504e470d0a1a0a 0000000d49484452000000010000000108060000001f15c489"
                             "3ffffff074455874") +
             QByteArray("Comment\0abcdefgh", 16),
         {}},
        {"picture data that claims a gigabyte", changed(data, QByteArray::fromHex("40000000")), {}},
        {"a header that fails its checksum", changed(16, "\x7F"), {}},
        {"without its end", png.chopped(12), {}},
        {"two pixels square, built here", file({header(8), chunk("IDAT", pixels)}), {2, 2}},
        {"picture data that does not inflate",
         file({header(8), chunk("IDAT", QByteArray::fromHex("789cffffffff0011"))}),
         {}},
        {"too little picture data", file({header(8), chunk("IDAT", pixels.first(6))}), {}},
        {"a depth of 3 bits", file({header(3), chunk("IDAT", pixels)}), {}},
        {"an unknown critical chunk",
         file({header(8), chunk("ABCD", "x"), chunk("IDAT", pixels)}),
         {}},
    };
    ASSERT_EQ(cases[2].bytes.size(), 57);

    const qint64 peak = support::peakResidentBytes();
    const support::StderrCapture stderrCapture;
    for (const auto &[name, bytes, size] : cases) {
        EXPECT_EQ(decodeImage(bytes).size(), size.expandedTo({0, 0})) << name;
        EXPECT_EQ(isDecodableImage(bytes), !size.isEmpty()) << name;
    }
    EXPECT_EQ(stderrCapture.text(), "");
    EXPECT_LT(support::peakResidentBytes() - peak, 50 << 20);
}

TEST(Pictures, APictureCutShortIsRefusedQuietly) {
    QImage colour(64, 64, QImage::Format_RGB32);
    colour.fill(QColor(12, 104, 235));
    const support::StderrCapture stderrCapture;
    for (const char *format : {"png", "jpeg", "tiff", "bmp", "webp"}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(colour.save(&buffer, format)) << format;
        for (const qsizetype length : {qsizetype(20), buffer.data().size() / 2})
            std::ignore = decodeImage(buffer.data().first(length));
    }
    EXPECT_EQ(stderrCapture.text(), "");
}

/// The image plugins that this process has loaded, by file name.
QStringList loadedImagePlugins() {
    QFile maps("/proc/self/maps");
    maps.open(QIODevice::ReadOnly);
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            plugins.append(QString(line).section('/', -1));
    }
    plugins.removeDuplicates();
    return plugins;
}

TEST(Pictures, EachFormatIsReadByItsOwnReaderAlone) {
    const auto encoded = [](const QImage &image, const char *format) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return buffer.data();
    };
    QImage colour(8, 8, QImage::Format_RGB32);
    colour.fill(QColor(12, 104, 235));
    // A format that Qt reads itself needs no plugin, and asking every plugin whether it knows the
    // bytes would load all of them, with the libraries behind them. Qt's writers load them all
    // anyway, but for PNG.
    const QByteArray png = encodePng(colour);
    EXPECT_EQ(decodeImage(png).size(), QSize(8, 8));
    EXPECT_TRUE(isDecodableImage(png));
    EXPECT_EQ(loadedImagePlugins(), QStringList());

    const QByteArray gif =
        QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    for (const auto &[format, bytes] : {
             std::pair("gif", gif),
             {"jpeg", encodeJpeg(colour, 0.8)},
             {"bmp", encoded(colour, "BMP")},
             {"webp", encoded(colour, "WEBP")},
             {"tiff", encoded(colour, "TIFF")},
         }) {
        EXPECT_FALSE(decodeImage(bytes).isNull()) << format;
        EXPECT_TRUE(isDecodableImage(bytes)) << format;
    }
    // Only what the reader takes, whatever another plugin would read.
    EXPECT_TRUE(decodeImage(encoded(colour, "ICO")).isNull());
}

TEST(Pictures, PngBytesAreThoseOfQtsWriterWithoutItsPlugins) {
    QImage translucent(60, 40, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::transparent);
    QPainter painter(&translucent);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 30, 90, 180));
    painter.drawEllipse(5, 5, 50, 30);
    painter.end();
    QImage pattern(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    }
    QImage withText = pattern;
    withText.setText("Title", "Quorbela");
    QImage dense = pattern.copy(0, 0, 20, 20);
    dense.setDotsPerMeterX(7874);
    dense.setDotsPerMeterY(3937);
    // A decoded picture keeps the colour space that its file names, as most photographs do.
    const auto inSpace = [](QImage image, QColorSpace space, const QString &description = {}) {
        if (!description.isNull())
            space.setDescription(description);
        image.setColorSpace(space);
        return image;
    };
    const QColorSpace profiled =
        QColorSpace::fromIccProfile(QColorSpace(QColorSpace::DisplayP3).iccProfile());
    ASSERT_TRUE(profiled.isValid());
    // The last ones are left to Qt's writer, after the others were written.
    constexpr qsizetype kOurs = 10;
    const struct {
        const char *name;
        QImage image;
    } cases[] = {
        {"translucent", translucent},
        {"opaque", pattern},
        {"opaque with an alpha channel", pattern.convertToFormat(QImage::Format_ARGB32)},
        {"one pixel", pattern.copy(0, 0, 1, 1)},
        {"a drawing", Picture::named("menu").toImage()},
        {"another density", dense},
        {"in the standard colour space", inSpace(pattern, QColorSpace::SRgb)},
        {"in a file's colour space", inSpace(translucent, profiled)},
        {"in a colour space of no name",
         inSpace(dense, QColorSpace(QColorSpace::Primaries::AdobeRgb, 1.8f))},
        {"in a colour space named beyond ASCII",
         inSpace(pattern, QColorSpace::AdobeRgb, "Caf\u00e9 \u2603")},
        {"with a text", withText},
        {"grey", pattern.convertToFormat(QImage::Format_Grayscale8)},
        {"nothing", QImage()},
    };
    QList<QByteArray> ours;
    for (const auto &[name, image] : cases) {
        if (ours.size() == kOurs) {
            EXPECT_EQ(loadedImagePlugins(), QStringList());
        }
        ours.append(encodePng(image));
    }
    for (size_t index = 0; index < std::size(cases); ++index) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        cases[index].image.save(&buffer, "PNG");
        EXPECT_EQ(ours[index], buffer.data()) << cases[index].name;
    }
    EXPECT_TRUE(ours.last().isEmpty());
}

TEST(Pictures, WritersAreAsQuietAsReaders) {
    // What the writers refuse or leave out, they would say on standard error, before anything in
    // the process had read a picture.
    QImage grey(30, 20, QImage::Format_Grayscale8);
    grey.fill(90);
    grey.setColorSpace(QColorSpace::SRgb);
    QImage blankName(30, 20, QImage::Format_ARGB32);
    blankName.fill(Qt::red);
    QColorSpace space(QColorSpace::AdobeRgb);
    space.setDescription("   ");
    blankName.setColorSpace(space);
    const support::StderrCapture stderrCapture;
    const QByteArray png = encodePng(grey);
    EXPECT_EQ(encodePng(blankName), "");
    EXPECT_EQ(encodeJpeg(QImage(70000, 1, QImage::Format_RGB32), 0.8), "");
    EXPECT_EQ(stderrCapture.text(), "");
    EXPECT_EQ(decodeImage(png).size(), QSize(30, 20));
}

TEST(RawUrl, SplitsWithoutChangingAnything) {
    const RawUrl url("mqqOpen://u:p@SSoLogin-:80/A%7e?sourceScheme=a?b#c#d");
    EXPECT_EQ(url.scheme(), "mqqOpen");
    EXPECT_EQ(url.host(), "SSoLogin-");
    EXPECT_EQ(url.path(), "/A%7e");
    EXPECT_EQ(url.query(), "sourceScheme=a?b");
    EXPECT_EQ(url.fragment(), "c#d");
    EXPECT_EQ(url.withoutSecrets(), "mqqOpen://SSoLogin-:80/A%7e");
    EXPECT_EQ(RawUrl("mqq://sourceScheme=x").host(), "sourceScheme=x");
    EXPECT_EQ(RawUrl("a://b?").query(), "");
    EXPECT_EQ(RawUrl("a://b").query(), std::nullopt);
}

TEST(RawUrl, FindsEachPartWhereTheGrammarPutsIt) {
    const struct {
        const char *text, *scheme, *host;
        std::optional<int> port;
        const char *path;
        std::optional<QString> query, fragment;
    } cases[] = {
        {"a_b+c.d-e:rest", "a_b+c.d-e", "", {}, "rest", {}, {}},
        {"1a:b", "", "", {}, "1a:b", {}, {}},
        {"//h:/p", "", "h", {}, "/p", {}, {}},
        {"x://u@v@h:12", "x", "h", 12, "", {}, {}},
        {"x://[::1]:8080/p", "x", "[::1]", 8080, "/p", {}, {}},
        {"x://h:1a/p", "x", "h:1a", {}, "/p", {}, {}},
        {"x:/p?q#f", "x", "", {}, "/p", "q", "f"},
        {"x://h#f?g", "x", "h", {}, "", {}, "f?g"},
        {"x://h:99999999999", "x", "h", {}, "", {}, {}},
    };
    for (const auto &expected : cases) {
        const RawUrl url(expected.text);
        EXPECT_EQ(url.scheme(), expected.scheme) << expected.text;
        EXPECT_EQ(url.host(), expected.host) << expected.text;
        EXPECT_EQ(url.port(), expected.port) << expected.text;
        EXPECT_EQ(url.path(), expected.path) << expected.text;
        EXPECT_EQ(url.query(), expected.query) << expected.text;
        EXPECT_EQ(url.fragment(), expected.fragment) << expected.text;
    }
    EXPECT_EQ(RawUrl("x://u:p@h:1/p?q").withoutSecrets(), "x://h:1/p");
    EXPECT_EQ(RawUrl("x:/p").withoutSecrets(), "x:/p");
}

TEST(Text, ReadsPrefixesAndCutsOnWholeCharacters) {
    EXPECT_EQ(integerValue(" -12abc"), -12);
    EXPECT_EQ(integerValue("99999999999999999999"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(doubleValue("9.3.1"), 9.3);
    for (const auto &[text, value] : {std::pair(" \t-1.5e3x", -1500.0),
                                      {".5", 0.5},
                                      {"5.", 5.0},
                                      {"1e", 1.0},
                                      {"1e+", 1.0},
                                      {"2E-1", 0.2},
                                      {"+.e1", 0.0},
                                      {"-", 0.0},
                                      {"abc", 0.0},
                                      {"\u00A01", 0.0}})
        EXPECT_EQ(doubleValue(text), value) << text;
    EXPECT_EQ(integerOf(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(utf8Prefix("a咖啡", 6), "a咖");
    EXPECT_EQ(utf16Prefix("a😀", 2), "a");
    EXPECT_EQ(decodeUtf8("a\xE5\x92"), std::nullopt);

    EXPECT_EQ(percentEncode("a b+/咖", "/"), "a%20b%2B/%E5%92%96");
    for (const QString broken : {"%", "%4", "%zz", "%FF"})
        EXPECT_EQ(percentDecode(broken), std::nullopt);
    EXPECT_EQ(decodeQuery("a=1&a=x%3D+y=&b&&c=", Plus::Space),
              (QMap<QString, QString>{{"a", "x= y="}, {"c", ""}}));
    EXPECT_EQ(toJson(parseJson(R"({"id":9007199254740993,"n":null})").value()),
              R"({"id":9007199254740993,"n":null})");
}

TEST(Compression, ReadsBothWrappersWithinALimit) {
    EXPECT_EQ(decompress(QByteArray::fromHex("789c4b4c4a0600024d0127")), "abc");
    const QByteArray packed = gzip(QByteArray(100'000, 'x'));
    EXPECT_TRUE(packed.startsWith("\x1F\x8B"));
    EXPECT_EQ(decompress(packed), QByteArray(100'000, 'x'));
    EXPECT_EQ(decompress(packed, 99'999), std::nullopt);
    EXPECT_EQ(decompress(packed.chopped(1)), std::nullopt);
}

TEST(Clock, FiresEachTimerAtItsOwnMoment) {
    freezeClock();
    const double start = monotonicSeconds();
    QList<int> moments;
    const auto note = [&] { moments.append(qRound(monotonicSeconds() - start)); };
    auto repeating = std::make_unique<Timer>();
    repeating->startRepeating(300, [&] {
        note();
        if (moments.size() == 3)
            repeating.reset();
    });
    callAfter(400, note);
    callAfter(1, std::make_unique<QObject>().get(), note);
    advanceClock(3000);
    EXPECT_THAT(moments, ElementsAre(300, 400, 600));
}

TEST(Lifecycle, QuittingPassesEachStateAndFinishesWhatIsQueued) {
    QObject observer;
    QStringList events;
    SerialQueue queue("test");
    for (const QString &name : {kDidBecomeActive, kWillResignActive, kDidEnterBackground,
                                kWillEnterForeground, kWillTerminate})
        observe(name, &observer, [&](const Notification &posted) { events.append(posted.name); });
    setApplicationState(ApplicationState::Background);
    setApplicationState(ApplicationState::Active);
    observe(kDidEnterBackground, &observer, [&](const auto &) {
        queue.post([&] { callLater([&] { events.append("queued"); }); });
    });
    terminateApplication();
    EXPECT_THAT(events,
                ElementsAre(kDidEnterBackground, kWillEnterForeground, kDidBecomeActive,
                            kWillResignActive, kDidEnterBackground, "queued", kWillTerminate));
}

TEST(Lifecycle, AQuitSleepsUntilItsHoldsAreReleasedAndGivesUpTheRestAtTheirTime) {
    QObject observer;
    int givenUp = 0;
    std::function<void()> release;
    observe(kWillTerminate, &observer, [&](const auto &) {
        release = holdQuit(10, [&] { ++givenUp; });
        holdQuit(0, [&] { ++givenUp; });
    });
    // The release comes once the wait is about to sleep, which a wait that spins never is.
    std::jthread releaser;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &observer, [&] {
                         if (release && !releaser.joinable())
                             releaser = std::jthread(release);
                     });
    terminateApplication();
    EXPECT_EQ(givenUp, 1);
}

TEST(Reachability, TurnsFlagsIntoAStatus) {
    using enum NetworkStatus;
    for (const auto &[flags, status] : {std::pair{0, NotReachable},
                                        {2, Wifi},
                                        {2 | 4, NotReachable},
                                        {2 | 4 | 8, Wifi},
                                        {2 | 4 | 32, Wifi},
                                        {2 | 4 | 8 | 16, NotReachable},
                                        {2 | 4 | 0x40000, Cellular},
                                        {0x40000, NotReachable}})
        EXPECT_EQ(Reachability::networkStatusForFlags(ReachabilityFlags::fromInt(flags)), status)
            << flags;
    EXPECT_EQ(Reachability::forLocalWiFi().currentReachabilityStatus(), Wifi);
    support::setNetwork("cellular");
    EXPECT_EQ(Reachability::forLocalWiFi().currentReachabilityStatus(), NotReachable);
    EXPECT_EQ(Reachability::withHostName("host").currentReachabilityStatus(), Cellular);
}

} // namespace
} // namespace platform
