#include "stand_ins.h"

#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/data/url_coding.h"
#include "wechat/metrics/config.h"
#include "wechat/registration.h"
#include "wechat/transport/api_util.h"
#include "wechat/transport/app_communicate.h"

namespace wechat {
namespace {

using namespace WeChatClient;
using platform::Pasteboard;
using platform::RawUrl;

const QString kBase = "weixin://app/" + kAppId + "/";

SendMessageToWXReq imageShare() {
    return with<SendMessageToWXReq>([](auto &request) {
        request.message = {.mediaObject = WXImageObject{"pixels"}};
        request.scene = Scene::Timeline;
    });
}

QVariantMap sentRecord() {
    return contentOf(Pasteboard::general()).value(kAppId).toMap();
}

void leaveRecord(const QVariantMap &record) {
    putContent(Pasteboard::general(), QVariantMap{{kAppId, record}});
}

class Client : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(registerApp(kAppId)); }

    /// What followed the app id in the URL that the request opened; nothing if it was refused.
    template <typename Request>
    Text command(const std::type_identity_t<std::function<void(Request &)>> &fill) {
        m_wechat.opened.clear();
        const bool sent = sendReq(with<Request>(fill));
        EXPECT_EQ(m_wechat.opened.size(), sent ? 1 : 0);
        return sent ? Text(m_wechat.opened.value(0).mid(kBase.size())) : std::nullopt;
    }

    support::Companion m_wechat{{"weixin"}};
};

TEST_F(Client, ShareGoesToWeChatAndItsAnswerComesBack) {
    m_wechat.onOpen = [](const RawUrl &url) {
        EXPECT_EQ(url.text(), kBase + "sendreq/?");
        EXPECT_EQ(sentRecord().value("fileData"), QByteArray("pixels"));
        EXPECT_EQ(sentRecord().value("scene"), "1");
        QVariantMap content = contentOf(Pasteboard::general());
        content[kAppId] = QVariantMap{{"command", "2010"}, {"result", "-2"}, {"language", "zh"}};
        putContent(Pasteboard::general(), content);
        platform::openUrl(RawUrl(kAppId + "://platformId=wechat"));
    };
    Listener listener;
    std::optional<SendMessageToWXResp> response;
    listener.keep(response);
    platform::setIncomingUrlHandler(
        [&](const RawUrl &url, const QString &) { return handleOpenURL(url, &listener); });

    ASSERT_TRUE(Pasteboard::general().setText("copied"));
    EXPECT_TRUE(isWXAppInstalled() && isWXAppSupportApi());
    ASSERT_TRUE(sendReq(imageShare()));
    ASSERT_TRUE(support::waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->errCode, kErrorUserCancel);
    EXPECT_EQ(response->lang, "zh");
    EXPECT_EQ(Pasteboard::general().text(), "copied");
    EXPECT_FALSE(arrival<SendMessageToWXResp>()) << "a record is read once";
}

TEST_F(Client, CopiedTextSurvivesASecondSendAndAFailedOpen) {
    ASSERT_TRUE(Pasteboard::general().setText("copied"));
    EXPECT_FALSE(sendReq(SendMessageToWXReq()));
    EXPECT_EQ(Pasteboard::general().text(), "copied");

    ASSERT_TRUE(sendReq(imageShare()));
    ASSERT_TRUE(sendReq(imageShare()));
    EXPECT_EQ(contentOf(Pasteboard::general()).value("old_text"), "copied");

    m_wechat.starts = false;
    EXPECT_FALSE(sendReq(imageShare()));
    EXPECT_EQ(Pasteboard::general().text(), "copied");
}

TEST_F(Client, ConversationAccountIsEchoedOnce) {
    const auto answer = with<GetMessageFromWXResp>([](auto &response) {
        response.errCode = -3;
        response.bText = true;
        response.text = "t";
    });
    const auto beAsked = [] {
        leaveRecord({{"command", "2000"}, {"account", "friend"}, {"openID", "o"}});
        EXPECT_EQ(arrival<GetMessageFromWXReq>().value().openID, "o");
    };
    beAsked();
    EXPECT_FALSE(sendResp(GetMessageFromWXResp()));
    EXPECT_TRUE(sendReq(OpenRankListReq()));
    ASSERT_TRUE(sendResp(answer));
    EXPECT_EQ(m_wechat.opened.last(), kBase + "sendresp/?");
    const QVariantMap expected{{"command", "1020"}, {"returnFromApp", "1"}, {"result", "-3"},
                               {"sdkver", "1.6.2"}, {"account", "friend"},  {"title", "t"}};
    EXPECT_EQ(sentRecord(), expected);
    ASSERT_TRUE(sendResp(answer));
    EXPECT_FALSE(sentRecord().contains("account"));

    beAsked();
    EXPECT_TRUE(command<HBReq>([](auto &r) { r.package = r.sign = r.nonceStr = "x"; }));
    ASSERT_TRUE(sendResp(answer));
    EXPECT_FALSE(sentRecord().contains("account"));
}

TEST_F(Client, RecordsReachTheDelegateByCommand) {
    leaveRecord({{"command", "1010"}, {"objectType", "7"}, {"fileData", QByteArray("d")}});
    EXPECT_TRUE(arrival<ShowMessageFromWXReq>().value().message ==
                WXMediaMessage{.mediaObject = WXAppExtendObject{.fileData = "d"}});
    leaveRecord({{"command", "2020"}, {"language", "zh"}});
    EXPECT_FALSE(arrival<SendMessageToWXResp>().value().lang);
    leaveRecord({{"command", "2030"}, {"result", "-2"}});
    EXPECT_EQ(arrival<SendAuthResp>().value().errCode, -2);
    leaveRecord({{"command", "2050"}, {"messageExt", "e"}});
    EXPECT_EQ(arrival<CreateChatRoomResp>().value().extMsg, "e");
    leaveRecord({{"command", "2060"}, {"messageExt", "e"}});
    EXPECT_EQ(arrival<JoinChatRoomResp>().value().extMsg, "e");
}

TEST_F(Client, UnusableRecordsCallNobody) {
    Listener listener;
    const RawUrl own(kAppId + "://");
    const std::pair<QVariant, bool> contents[] = {
        {QVariantList{1}, false},
        {QVariantMap{{kAppId, "text"}, {"old_text", 5}}, false},
        {QVariantMap{{"other", QVariantMap{{"command", "2020"}}}}, false},
        {QVariantMap{{kAppId, QVariantMap{{"command", "1010"}, {"objectType", "5"}}}}, false},
        {QVariantMap{{kAppId, QVariantMap{{"command", "1070"}}}}, true},
        {QVariantMap{{kAppId, QVariantMap{{"command", QVariantList()}}}}, true}};
    for (const auto &[content, handled] : contents) {
        putContent(Pasteboard::general(), content);
        EXPECT_EQ(handleOpenURL(own, &listener), handled);
        EXPECT_EQ(Pasteboard::general().data("content"), QByteArray());
    }
    ASSERT_TRUE(Pasteboard::general().setData("content", "bplist00 damaged"));
    EXPECT_FALSE(handleOpenURL(own, &listener));
    EXPECT_EQ(Pasteboard::general().data("content"), "bplist00 damaged");

    leaveRecord({{"command", "2020"}});
    EXPECT_FALSE(handleOpenURL(RawUrl("other://"), &listener));
    EXPECT_FALSE(handleOpenURL(own, nullptr));
    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(handleOpenURL(own, &listener));
}

TEST_F(Client, Authorization) {
    EXPECT_EQ(command<SendAuthReq>([](auto &r) { r.scope = "a,b"; }), "auth/?scope=a%2Cb&state=");
    EXPECT_FALSE(command<SendAuthReq>([](auto &r) { r.scope = ""; }));

    const auto granted = arrival<SendAuthResp>("oauth?code=a%20b=c&flag&state=1&state=2&lang=zh");
    EXPECT_EQ(granted.value().errCode, kSuccess);
    EXPECT_EQ(granted->code, "a%20b");
    EXPECT_EQ(granted->state, "2");
    EXPECT_EQ(granted->lang, "zh");
    const auto denied = arrival<SendAuthResp>("oauth?code=authdeny&reason=no");
    EXPECT_EQ(denied.value().errCode, kErrorAuthDeny);
    EXPECT_EQ(denied->errStr, "no");
    EXPECT_FALSE(denied->code);
    EXPECT_EQ(arrival<SendAuthResp>("oauthx").value().errCode, kErrorCommon);
}

TEST_F(Client, CommandsInsertTheirValues) {
    EXPECT_EQ(command<PayReq>([](auto &r) {
                  r.nonceStr = "n", r.package = "k=v", r.partnerId = "p", r.prepayId = "q";
                  r.sign = "s", r.timeStamp = 4000000000;
              }),
              "pay/?nonceStr=n&package=k%3Dv&partnerId=p&prepayId=q&timeStamp=4000000000&sign=s"
              "&signType=SHA1");
    EXPECT_EQ(command<HBReq>([](auto &r) { r.nonceStr = "n", r.package = "%1", r.sign = "+"; }),
              "hb/?nonceStr=n&package=%251&timeStamp=0&sign=%2B&signType=SHA1");
    EXPECT_EQ(command<OpenTempSessionReq>([](auto &r) { r.username = "@", r.sessionFrom = "a &"; }),
              "opentempsession/?username=@&sessionFrom=a%20&");
    EXPECT_EQ(command<OpenWebviewReq>([](auto &r) { r.url = "h://~"; }),
              "openwebview/?url=h%3A%2F%2F%7E");
    EXPECT_EQ(command<OpenRankListReq>([](auto &) {}), "openranklist/");
    EXPECT_EQ(command<CreateChatRoomReq>([](auto &r) {
                  r.groupId = r.chatRoomName = r.chatRoomNickName = r.extMsg = "@";
              }),
              "createchatroom/?groupid=@&chatroomname=%40&chatroomnickname=%40&extmsg=@");
    EXPECT_EQ(command<JoinChatRoomReq>([](auto &r) { r.groupId = "g", r.extMsg = ""; }),
              "joinchatroom/?groupid=g");
    EXPECT_EQ(command<JumpToBizProfileReq>(
                  [](auto &r) { r.username = "u", r.profileType = -1, r.extMsg = "e"; }),
              "openprofile/?username=u&profiletype=-1&extmsg=e");
    EXPECT_EQ(command<JumpToBizWebviewReq>([](auto &r) { r.tousrname = "u"; }),
              "jumptobizwebview/?webtype=0&tousername=u");

    const Text cards = command<AddCardToWXCardPackageReq>([](auto &r) {
        r.cardAry = {{"卡", "#%"}, {"b"}};
    });
    ASSERT_TRUE(cards.value().startsWith("cardpackage/?"));
    const QVariantMap expected{{"id0", "卡"}, {"ext0", "#%"}, {"id1", "b"}, {"ext1", ""}};
    EXPECT_EQ(platform::parseJson(QByteArray::fromPercentEncoding(cards->mid(13).toUtf8())).value(),
              expected);
}

TEST_F(Client, CommandsBeyondTheirLimitsOpenNothing) {
    EXPECT_FALSE(command<PayReq>(
        [](auto &r) { r.nonceStr = r.package = r.partnerId = r.prepayId = "x", r.sign = ""; }));
    EXPECT_FALSE(command<HBReq>([](auto &r) { r.package = r.sign = "x"; }));
    EXPECT_FALSE(command<JumpToBizWebviewReq>([](auto &r) { r.tousrname = "u", r.webType = 1; }));
    EXPECT_FALSE(command<AddCardToWXCardPackageReq>([](auto &r) { r.cardAry = {{"a"}, {}}; }));
    EXPECT_FALSE(command<AddCardToWXCardPackageReq>([](auto &) {}));
    for (const char *noUrl : {"a b", "中", "100%", "a\n"})
        EXPECT_FALSE(command<JumpToBizProfileReq>([&](auto &r) { r.username = noUrl; })) << noUrl;

    for (const int over : {0, 1}) {
        const auto x = [&](int limit) { return filler(limit + over); };
        const Text commands[] = {
            command<OpenTempSessionReq>([&](auto &r) { r.username = x(1024); }),
            command<OpenWebviewReq>([&](auto &r) { r.url = x(10240); }),
            command<CreateChatRoomReq>([&](auto &r) { r.groupId = "g", r.chatRoomName = x(512); }),
            command<CreateChatRoomReq>([&](auto &r) { r.groupId = r.chatRoomNickName = x(512); }),
            command<JoinChatRoomReq>(
                [&](auto &r) { r.groupId = "g", r.chatRoomNickName = x(1024); }),
            command<JumpToBizProfileReq>([&](auto &r) { r.username = "u", r.extMsg = x(2048); }),
            command<AddCardToWXCardPackageReq>([&](auto &r) { r.cardAry.fill({"c"}, 40 + over); })};
        for (const Text &opened : commands)
            EXPECT_EQ(opened.has_value(), !over) << &opened - commands;
    }
}

TEST_F(Client, RepliesBecomeResponses) {
    const auto paid = arrival<PayResp>("pay/?returnKey=k&ret=-2x&notifyStr=a%20b");
    EXPECT_EQ(paid.value().errCode, -2);
    EXPECT_EQ(paid->returnKey, "k");
    EXPECT_EQ(paid->errStr, "a%20b");
    EXPECT_FALSE(arrival<PayResp>("pay/"));
    EXPECT_EQ(arrival<HBResp>("hb/?").value().errCode, 0);
    EXPECT_EQ(arrival<OpenTempSessionResp>("opentempsession/?ret=1").value().errCode, 1);
    EXPECT_EQ(arrival<OpenWebviewResp>("openwebview/?ret=2").value().errCode, 2);
    EXPECT_EQ(arrival<OpenRankListResp>("openranklist/?ret=3").value().errCode, 3);

    const auto cards = [](const QString &info) {
        const auto response =
            arrival<AddCardToWXCardPackageResp>("cardPackage/?errCode=4&addCardInfo=" + info);
        EXPECT_EQ(response.value().errCode, 4);
        return response->cardAry;
    };
    const QString list = R"([{"card_id":"a","card_ext":"e","is_succ":"1"},{"card_id":""},5])";
    EXPECT_TRUE(cards(platform::percentEncode(list)) == (QList<WXCardItem>{{"a", "e", 1}}));
    for (const char *other : {"%7B%7D", "%zz", "", "5"})
        EXPECT_TRUE(cards(other).isEmpty()) << other;
}

TEST(OldSystem, RecordsShareNamedPasteboards) {
    support::set("device/system_version", "6.1.3");
    const support::Companion wechat({"weixin"});
    const auto records = Pasteboard::named("wechat_data");
    const auto file = Pasteboard::named("wechat_file");
    putContent(records, QVariantMap{{"other", QVariantMap()}});
    ASSERT_TRUE(Pasteboard::general().setText("copied"));
    ASSERT_TRUE(registerApp(kAppId));

    ASSERT_TRUE(sendReq(imageShare()));
    EXPECT_EQ(contentOf(records).keys(), (QStringList{"other", kAppId}));
    EXPECT_FALSE(contentOf(records).value(kAppId).toMap().contains("fileData"));
    EXPECT_EQ(file.data("content"), "pixels");
    EXPECT_EQ(Pasteboard::general().text(), "copied");

    putContent(records,
               QVariantMap{{kAppId, QVariantMap{{"command", "1010"}, {"objectType", "7"}}}});
    EXPECT_TRUE(arrival<ShowMessageFromWXReq>().value().message->mediaObject ==
                MediaObject(WXAppExtendObject{.fileData = "pixels"}));
    EXPECT_EQ(records.data("content"), QByteArray());
    EXPECT_EQ(file.data("content"), QByteArray());

    EXPECT_FALSE(sendReq(with<SendAuthReq>([](auto &r) { r.scope = filler(1025); })));
    ASSERT_TRUE(sendReq(with<SendAuthReq>([](auto &r) { r.scope = "s"; })));
    EXPECT_EQ(wechat.opened.last(), kBase + "sendreq/?");
    EXPECT_EQ(contentOf(records).value(kAppId).toMap().value("command"), "1030");
}

TEST_F(Client, EachReplyHandlerClaimsOnlyItsOwnReply) {
    using Handler = bool (*)(const RawUrl &, WeChatClientDelegate *);
    const std::pair<Handler, QString> handlers[] = {
        {handleAuthOpenUrl, "oauth?code=c"},
        {handlePayOpenUrl, "pay/?ret=1"},
        {handleHBOpenUrl, "hb/?ret=1"},
        {handleAddCardOpenUrl, "cardPackage/?errCode=1"},
        {handleOpenTempSessionOpenUrl, "opentempsession/?ret=1"},
        {handleOpenWebviewOpenUrl, "openwebview/?ret=1"},
        {handleOpenRankList, "openranklist/?ret=1"}};
    for (const auto &own : handlers) {
        for (const auto &other : handlers) {
            EXPECT_EQ(own.first(RawUrl(kAppId + "://" + other.second), nullptr), &own == &other)
                << other.second.toStdString();
        }
    }
    struct Counter : WeChatClientDelegate {
        void onResp(const BaseResp &response) override { codes << response.errCode; }
        QList<int> codes;
    } counter;
    EXPECT_TRUE(handleOpenRankList(RawUrl(kAppId + "://openranklist/?ret=7"), &counter));
    EXPECT_EQ(counter.codes, QList<int>{7});
}

TEST_F(Client, PackedRecordWaitsForWeChatToBeOpened) {
    EXPECT_EQ(packReq(imageShare()).value().text(), kBase + "sendreq/?");
    EXPECT_EQ(sentRecord().value("fileData"), QByteArray("pixels"));
    EXPECT_EQ(packResp(ShowMessageFromWXResp()).value().text(), kBase + "sendresp/?");
    EXPECT_EQ(sentRecord().value("command"), "1070");
    EXPECT_FALSE(packReq(SendMessageToWXReq()));
    EXPECT_TRUE(m_wechat.opened.isEmpty());
}

TEST(OldSystem, TransportStepsEachReadOnce) {
    using namespace AppCommunicate;
    support::set("device/system_version", "6.1.3");
    EXPECT_EQ(getDataPasteboardName(), "wechat_data");
    EXPECT_EQ(getFilePasteboardName(), "wechat_file");
    EXPECT_FALSE(Pasteboard::named("wechat_file").exists());
    ASSERT_TRUE(getFilePasteboard().has_value());
    EXPECT_TRUE(Pasteboard::named("wechat_file").exists());

    ASSERT_TRUE(setPropertyList({{"k", "1"}}, "one") && setPropertyList({{"k", "2"}}, "two"));
    EXPECT_EQ(propertyListForAppID("two").value().value("k"), "2");
    EXPECT_FALSE(propertyListForAllApp()) << "reading one entry consumed them all";
    EXPECT_FALSE(setPropertyList({}, std::nullopt));

    ASSERT_TRUE(setFileData(QByteArray("bytes"), "one"));
    EXPECT_EQ(fileDataForAppID("one"), "bytes");
    EXPECT_EQ(fileDataForAppID("one"), QByteArray());

    // The newer system's half works on the general pasteboard whatever the version.
    ASSERT_TRUE(Pasteboard::general().setText("copied"));
    AppCommunicateData record;
    ASSERT_TRUE(record.RespToData(ShowMessageFromWXResp()));
    ASSERT_TRUE(setAppCommunicateDataForiOS7Plus(record, kAppId));
    EXPECT_EQ(contentOf(Pasteboard::general()).value("old_text"), "copied");
    EXPECT_FALSE(appCommunicateDataForAppID(kAppId)) << "the older half looks on wechat_data";
    EXPECT_EQ(appCommunicateDataForAppIDForiOS7Plus(kAppId).value().command(),
              Command::ShowMessageResponse);
    EXPECT_EQ(Pasteboard::general().text(), "copied");
    EXPECT_FALSE(propertyListForAllAppForiOS7Plus());
}

TEST(Registration, NothingWorksWithoutAnId) {
    EXPECT_EQ(WeChatApiUtil::getSDKVersion(), "");
    EXPECT_FALSE(WeChatApiUtil::_internal_getSDKVersion());
    const support::Companion wechat({"weixin"});
    EXPECT_FALSE(registerApp(std::nullopt) || WeChatRegister::registerApp(std::nullopt));
    EXPECT_FALSE(Pasteboard::named("wechat_register").exists());
    EXPECT_FALSE(isWXAppInstalled() || openWXApp() || sendReq(imageShare()));
    EXPECT_FALSE(arrival<SendAuthResp>("oauth?code=c"));
    EXPECT_TRUE(wechat.opened.isEmpty());

    EXPECT_EQ(WeChatApiUtil::getSDKVersion(), "1.0");
    putContent(Pasteboard::named("wechat_sdk_infomation"), QVariantMap{{"version", "1.5"}});
    EXPECT_EQ(WeChatApiUtil::getSDKVersion(), "1.5");
    EXPECT_EQ(WeChatApiUtil::_internal_getSDKVersion(), "1.5");
}

TEST(Registration, MergesIntoWhatOthersLeft) {
    platform::freezeClock();
    platform::setClockDate(QDateTime::fromSecsSinceEpoch(1400000000));
    platform::setMainBundle({.identifier = "a.b", .name = "N", .iconFiles = {"s", "m@2x", "l@2x"}});
    EXPECT_EQ(WeChatRegister::getIconString(), "m@2x");
    const auto board = Pasteboard::named("wechat_register");
    putContent(board, QVariantMap{{"other", "kept"},
                                  {kAppId, QVariantMap{{"firstLaunchTime", "5"}, {"stale", "x"}}}});

    ASSERT_TRUE(registerApp(kAppId, "about"));
    EXPECT_EQ(contentOf(board).value("other"), "kept");
    QVariantMap entry = contentOf(board).value(kAppId).toMap();
    entry.remove("appIcon");
    const QVariantMap expected{{"appID", kAppId},        {"appIdentifier", "a.b"},
                               {"appName", "N"},         {"appDescriptionSDK", "about"},
                               {"firstLaunchTime", "5"}, {"laststLaunchTime", "1400000000"}};
    EXPECT_EQ(entry, expected);
}

TEST(Registration, ShowsWeChatTheApplicationsIcon) {
    ASSERT_TRUE(registerApp(kAppId));
    const QVariantMap entry = contentOf(Pasteboard::named("wechat_register")).value(kAppId).toMap();
    EXPECT_FALSE(QImage::fromData(entry.value("appIcon").toByteArray()).isNull());
}

TEST(Registration, StartsTheStatistics) {
    platform::freezeClock();
    const metrics::Service service;
    platform::setApplicationState(platform::ApplicationState::Active);
    ASSERT_TRUE(registerApp(kAppId));
    platform::setApplicationState(platform::ApplicationState::Background);
    ASSERT_TRUE(service.waitForEvents(2));
    EXPECT_EQ(metrics::column(service.events(), "ei"), ",onBackground_WX");
    EXPECT_EQ(service.events().last().value("ky"), "QUORB" + kAppId);

    metrics::WXMetricsConfig::update([](auto &config) { config.debugEnable = true; });
    const support::LogCapture log;
    EXPECT_EQ(MetricsWX::getInstance().appkey, "QUORB" + kAppId);
    EXPECT_TRUE(log.contains("instance obj :<MetricsWX: 0x"));
    EXPECT_EQ(MetricsWX::ConvertWXappkey(std::nullopt), std::nullopt);
    EXPECT_TRUE(log.contains("[WARN]appkey is nil"));
    EXPECT_EQ(WeChatClient::parseURLParams("a=1&b=%20&a=2"),
              (QMap<QString, QString>{{"a", "2"}, {"b", "%20"}}));
}

} // namespace
} // namespace wechat
