#include "qq_world.h"

#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "qq/core/api_log.h"
#include "qq/core/app_id.h"
#include "qq/core/errors.h"
#include "qq/core/open_api_utility.h"
#include "qq/core/tc_api_tool.h"
#include "support/screen.h"

#include <QFile>

namespace qq {
namespace {

TEST(AppId, HasTwoFormsAndRefusesWhatIsNoThirtyTwoBitNumber) {
    const struct {
        const char *given;
        Text connectionId, qqId;
    } cases[] = {{"1104937162", "1104937162", "QQ41DC00CA"},
                 {"4294967296", {}, {}},
                 {"4294967295", "4294967295", "QQFFFFFFFF"},
                 {"00000000001", {}, {}},
                 {"0255", "255", "QQ000000FF"},
                 {"12a", {}, {}},
                 {"", "0", "QQ00000000"},
                 {"200002", "200002", "QQ00000010"}};
    const auto aliases = TXAppidConvert::parseAliases("# a comment\n16 200002\n17 200002\n");
    for (const auto &c : cases) {
        EXPECT_EQ(TXAppidConvert::InitWithAppId(c.given, aliases), c.qqId.has_value()) << c.given;
        EXPECT_EQ(TXAppidConvert::GetConnectionAppId(), c.connectionId) << c.given;
        EXPECT_EQ(TXAppidConvert::GetMQQAppId(), c.qqId) << c.given;
    }
}

TEST(Errors, ServerAndTransportCodesMapOntoTheClients) {
    const QMap<int, QList<int>> server{{0, {0}},
                                       {3, {100014, 100015, 100023, 100027, 100030}},
                                       {4, {100031}},
                                       {8, {-1, 100000, 100016, 100028, 100032}}};
    const QMap<int, QList<int>> transport{{1, {-999, 0, -1022, -1104, -1207, -3008}},
                                          {5, {-1003, -1006, -1009, -1018, -1020}},
                                          {6, {-1000, -1002}},
                                          {7, {-1015, -1017}},
                                          {9, {-1001}},
                                          {10, {-1012, -1013, -1200, -1206, -2000}},
                                          {11, {-1008, -1021, -1100, -1103, -3000, -3007}},
                                          {12, {-1007, -1010, -1011, -1014}}};
    for (const auto &[expected, codes] : server.asKeyValueRange()) {
        for (int code : codes)
            EXPECT_EQ(TCErrorUtil::openSDKErrorWithCommonServerCode(code)["ret"], expected) << code;
    }
    for (const auto &[expected, codes] : transport.asKeyValueRange()) {
        for (int code : codes)
            EXPECT_EQ(TCErrorUtil::openSDKErrorFromOSError({"NSURLErrorDomain", code})["ret"],
                      expected)
                << code;
    }
    EXPECT_EQ(TCErrorUtil::openSDKErrorFromOSError({"other", -1001})["ret"], 1);
    EXPECT_EQ(TCErrorUtil::openSDKErrorWithCode(OpenSDKError(-1)),
              QVariantMap({{"ret", 1}, {"msg", "未知错误"}}));
}

TEST(TokenCoding, IsXorInHexadecimal) {
    EXPECT_EQ(TcApiTool::encryAccessToken("Aa1", "a0"), "205150");
    EXPECT_EQ(TcApiTool::encryAccessToken("a", "a"), "00");
    EXPECT_EQ(TcApiTool::decodeAccessToken("2051Fa", "a0"), QString("Aa\u009b"));
    EXPECT_EQ(TcApiTool::decodeAccessToken("205", "a0"), std::nullopt);
    EXPECT_EQ(TcApiTool::decodeAccessToken("20", ""), std::nullopt);
    for (const auto &[digits, byte] : {std::pair{"fA", 0xFA}, {"09", 9}, {"a", 0}, {"abc", 0}})
        EXPECT_EQ(TcApiTool::NSString16toNSNumber(digits), byte) << digits;
}

TEST(UrlText, EachPeerGetsItsOwnEscapes) {
    const QString text = "a'@&=/+#%20中";
    EXPECT_EQ(escaped(text, Escape::Strict), "a%27%40%26%3D%2F%2B%23%2520%E4%B8%AD");
    EXPECT_EQ(escaped(text, Escape::Once), "a%27%40%26%3D%2F%2B%23%20%E4%B8%AD");
    EXPECT_EQ(escaped(text, Escape::Page), "a'@%26%3D%2F%2B%23%2520%E4%B8%AD");
    EXPECT_EQ(escaped(text, Escape::Illegal), "a'@&=/+%23%2520%E4%B8%AD");
    EXPECT_EQ(escaped(text, Escape::Delimiters), "a'@%26%3D/+%23%2520%E4%B8%AD");
}

TEST(UrlText, PercentCodingAndTheNickNamesEscapes) {
    EXPECT_EQ(URLEncodedString("a'@/中"), "a%27%40%2F%E4%B8%AD");
    EXPECT_EQ(URLDecodedString("a%27+%E4%B8%AD"), "a'+中");
    EXPECT_EQ(URLDecodedString("%zz"), std::nullopt);
    EXPECT_EQ(QQOAuth::stringByTCReplacingHtmlEscapes(R"(a\n&#92;n &#39;&quot;&lt;&gt;&amp;)"),
              "a\n\\n '\"<>&amp;");
}

TEST(UrlText, EachPeersQueryIsReadItsOwnWay) {
    const QString text = "a=1&a=%32&b=x==&c&d=&%65=%zz";
    EXPECT_EQ(splitQuery(text, kResultQuery), Query({{"a", "2"}, {"d", ""}}));
    EXPECT_EQ(splitQuery(text, kCallbackQuery), Query({{"a", "2"}, {"b", "x"}, {"d", ""}}));
    EXPECT_EQ(splitQuery(text, kMessageQuery),
              Query({{"a", "%32"}, {"b", "x=="}, {"d", ""}, {"%65", "%zz"}}));
    EXPECT_EQ(splitQuery("%61=1", kBridgeQuery), Query({{"a", "1"}}));
    EXPECT_EQ(splitQuery("%61=1", kDialogQuery), Query({{"%61", "1"}}));
}

TEST(Base64, SkipsStrangeCharactersAndWantsWholeGroups) {
    EXPECT_EQ(QQOpenApiUtility::UTF8StringWithBase64String("5L it\n中"), "中");
    for (const char *bad : {"", "YQ", "!!!!", "/w=="})
        EXPECT_EQ(QQOpenApiUtility::UTF8StringWithBase64String(bad), std::nullopt) << bad;
}

TEST(Log, WritesBothFormsAndCutsAnOvergrownFileWhenItOpensIt) {
    const QString path = platform::documentsDirectory() + "/QQApi.log";
    ASSERT_TRUE(platform::writeFile(path, QByteArray(524289, 'o') + QByteArray(524288, 'k')));
    platform::freezeClock();
    platform::setClockDate(QDateTime({2020, 1, 2}, {3, 4, 5}));
    const support::LogCapture console;

    QQApiLog("a/b/file.cpp", 7, "first");
    QQApiLog("folder/", 8, "second");

    EXPECT_EQ(console.lines(), QStringList({"2020-01-02:03:04:05:000 -QQAPI- file.cpp:7 first",
                                            "2020-01-02:03:04:05:000 -QQAPI- second"}));
    const QByteArray file = platform::readFile(path).value();
    EXPECT_EQ(file.count('k'), 524288);
    EXPECT_EQ(file.mid(524288), "\n\n\n\n\n********** BEGIN LOG ON 2020-01-02 03:04:05 **********\n"
                                "2020-01-02:03:04:05:000-QQAPI- file.cpp:7 first\n"
                                "2020-01-02:03:04:05:000-QQAPI- second\n");
    EXPECT_FALSE(QFile::permissions(path).testAnyFlags(QFile::ReadGroup | QFile::ReadOther));
}

TEST(Reachability, TurnsFlagsIntoAStatus) {
    using enum platform::ReachabilityFlag;
    const struct {
        platform::ReachabilityFlags flags;
        int ofHost, ofLocalWiFi;
    } cases[] = {{IsDirect, 0, 0},
                 {Reachable, 2, 0},
                 {Reachable | TransientConnection, 2, 0},
                 {Reachable | ConnectionRequired, 2, 0},
                 {Reachable | ConnectionRequired | TransientConnection, 0, 0},
                 {Reachable | ConnectionOnDemand, 0, 0},
                 {Reachable | IsCellular | ConnectionRequired | IsDirect, 1, 2}};
    const auto host = TCReachability::reachabilityWithHostName("a.invalid");
    const auto local = TCReachability::reachabilityForLocalWiFi();
    for (const auto &c : cases) {
        EXPECT_EQ(int(host->networkStatusForFlags(c.flags)), c.ofHost) << c.flags.toInt();
        EXPECT_EQ(int(local->networkStatusForFlags(c.flags)), c.ofLocalWiFi) << c.flags.toInt();
    }
    EXPECT_EQ(TCReachability::makeAddressKey(0xC0A80A01), "192.168.10.1");
    EXPECT_EQ(TCReachability::reachabilityWithAddress(QHostAddress("10.0.0.255"))->key(),
              "10.0.0.255");
}

TEST(Reachability, TheSharedInstanceHasANotificationOfItsOwn) {
    QObject observer;
    QStringList posted;
    for (const QString &name : {kTCReachabilityChanged, kTCPublicReachabilityChanged})
        platform::observe(name, &observer, [&](const auto &change) { posted << change.name; });
    EXPECT_EQ(TCReachability::networkStatus(), NetworkStatus::ViaWiFi);
    const auto host = TCReachability::reachabilityWithHostName("a.invalid");
    host->startNotifier();

    support::setNetwork("cellular");
    support::settle();
    host->stopNotifier();
    support::setNetwork("none");
    support::settle();

    EXPECT_EQ(posted.count("TCPublicReachabilityChangedNotification"), 2);
    EXPECT_EQ(posted.count("TCReachabilityChangedNotification"), 1);
    EXPECT_EQ(TCReachability::networkStatus(), NetworkStatus::NotReachable);
}

TEST(WindowMoves, MoveEveryLayerButTheAlertsAndTheOnesLeftAlone) {
    platform::freezeClock();
    support::showRoot();
    auto *screens = views::Window::shared().rootViewController()->view()->parentWidget();
    auto *kept = new views::Overlay;
    auto *other = new views::Overlay;
    auto *alert = new views::Overlay(views::WindowLevel::Alert);
    const auto positions = [&] {
        QList<int> x;
        for (const QWidget *layer : std::initializer_list<QWidget *>{screens, kept, other, alert})
            x << layer->x();
        return x;
    };
    const int width = screens->width();

    TcApiTool::MoveAllWindowOutOfScreen({kept}, false);
    EXPECT_EQ(positions(), QList<int>({width, 0, width, 0}));
    TcApiTool::MoveAllWindowIntoScreen({kept}, true);
    EXPECT_EQ(positions(), QList<int>({width, 0, width, 0}));
    support::finishAnimations();
    EXPECT_EQ(positions(), QList<int>({0, 0, 0, 0}));

    TcApiTool::MoveWindowAnimation(other, 1, {5, 5, 10, 10}, 0.1);
    support::finishAnimations();
    EXPECT_EQ(other->x(), 0);
}

} // namespace
} // namespace qq
