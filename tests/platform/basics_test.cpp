#include "platform/application/bundle.h"
#include "platform/application/command_line.h"
#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/data/compression.h"
#include "platform/data/json.h"
#include "platform/data/raw_url.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/main_thread.h"
#include "platform/net/reachability.h"
#include "platform/notifications.h"
#include "platform/resources.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "platform/storage/files.h"
#include "support/environment.h"

#include <QAbstractEventDispatcher>

#include <gmock/gmock.h>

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
