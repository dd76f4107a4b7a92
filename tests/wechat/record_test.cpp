#include "stand_ins.h"

#include "platform/pictures/picture.h"
#include "wechat/app_records.h"
#include "wechat/transport/api_util.h"
#include "wechat/transport/exchange_record.h"
#include "wechat/transport/url_arguments.h"

namespace wechat {
namespace {

std::optional<QVariantMap> encoded(const BaseReq &request) {
    AppCommunicateData record;
    return record.ReqToData(request) ? std::optional(record.propertList()) : std::nullopt;
}

SendMessageToWXReq share(const WXMediaMessage &message) {
    return with<SendMessageToWXReq>([&](auto &request) { request.message = message; });
}

SendMessageToWXReq shareText(const Text &text) {
    return with<SendMessageToWXReq>([&](auto &request) {
        request.bText = true;
        request.text = text;
    });
}

/// A real image, padded to `size` bytes.
QByteArray thumbnail(qsizetype size) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    WXMediaMessage message;
    message.setThumbImage(image);
    message.setThumbImage({});
    return message.thumbData.value().leftJustified(size, '\0');
}

TEST(Record, TextShareHasOnlyTexts) {
    const QVariantMap expected{{"command", "1020"}, {"returnFromApp", "0"}, {"result", "1"},
                               {"sdkver", "1.6.2"}, {"title", "abc"},       {"scene", "0"}};
    const QVariantMap record = encoded(shareText("abc")).value();
    EXPECT_EQ(record, expected);
    for (const QVariant &value : record)
        EXPECT_EQ(value.typeId(), QMetaType::QString);
}

TEST(Record, EveryMediaObjectTravelsUnderItsKeysAndComesBack) {
    const QByteArray data("\0\1", 2);
    const std::pair<MediaObject, QVariantMap> cases[] = {
        {WXImageObject{data, "u"}, {{"objectType", "2"}, {"mediaUrl", "u"}, {"fileData", data}}},
        {WXMusicObject{"a", "b", "c", "d"},
         {{"objectType", "3"},
          {"mediaUrl", "a"},
          {"mediaLowBandUrl", "b"},
          {"mediaDataUrl", "c"},
          {"mediaLowBandDataUrl", "d"}}},
        {WXVideoObject{"a", "b"},
         {{"objectType", "4"}, {"mediaUrl", "a"}, {"mediaLowBandUrl", "b"}}},
        {WXWebpageObject{""}, {{"objectType", "5"}, {"mediaUrl", ""}}},
        {WXFileObject{"pdf", data}, {{"objectType", "6"}, {"fileExt", "pdf"}, {"fileData", data}}},
        {WXAppExtendObject{{}, "i", {}}, {{"objectType", "7"}, {"extInfo", "i"}}},
        {WXEmoticonObject{data}, {{"objectType", "8"}, {"fileData", data}}}};
    for (auto [object, expected] : cases) {
        const WXMediaMessage message{"t", "d", thumbnail(1000), "n", "e", "a", object};
        expected.insert({{"command", "1010"},
                         {"returnFromApp", "0"},
                         {"result", "1"},
                         {"sdkver", "1.6.2"},
                         {"scene", "0"},
                         {"title", "t"},
                         {"description", "d"},
                         {"thumbData", *message.thumbData},
                         {"mediaTagName", "n"},
                         {"messageExt", "e"},
                         {"messageAction", "a"}});
        EXPECT_EQ(encoded(share(message)), expected);

        AppCommunicateData incoming(expected);
        if (expected.contains("fileData"))
            incoming.fileData = data;
        EXPECT_TRUE(incoming.mediaMessage() == message) << object.index();
        EXPECT_TRUE(incoming.mediaInternalMessage() == flatten(message)) << object.index();
    }
}

TEST(Record, EachLimitIsExact) {
    using Make = std::function<WXMediaMessage(qsizetype)>;
    const WXWebpageObject page{"u"};
    const auto field = [&](Text WXMediaMessage::*member) -> Make {
        return [=](qsizetype n) {
            WXMediaMessage message{.mediaObject = page};
            message.*member = filler(n);
            return message;
        };
    };
    const auto object = [](auto make) -> Make {
        return [=](qsizetype n) { return WXMediaMessage{.mediaObject = make(filler(n))}; };
    };
    const std::pair<qsizetype, Make> limits[] = {
        {512, field(&WXMediaMessage::title)},
        {1024, field(&WXMediaMessage::description)},
        {64, field(&WXMediaMessage::mediaTagName)},
        {2048, field(&WXMediaMessage::messageExt)},
        {2048, field(&WXMediaMessage::messageAction)},
        {32768,
         [&](auto n) { return WXMediaMessage{.thumbData = thumbnail(n), .mediaObject = page}; }},
        {10240, object([](auto x) { return WXMusicObject{x}; })},
        {10240, object([](auto x) {
             return WXMusicObject{"u", x};
         })},
        {10240, object([](auto x) {
             return WXMusicObject{"u", {}, x};
         })},
        {10240, object([](auto x) {
             return WXMusicObject{"u", {}, {}, x};
         })},
        {2048, object([](auto x) {
             return WXAppExtendObject{{}, x};
         })},
        {64, object([](auto x) {
             return WXFileObject{x, "d"};
         })},
        {10485760, object([](auto x) { return WXEmoticonObject{x.toLatin1()}; })}};
    for (const auto &[limit, make] : limits) {
        EXPECT_TRUE(encoded(share(make(limit)))) << limit;
        EXPECT_FALSE(encoded(share(make(limit + 1)))) << limit;
    }
    EXPECT_TRUE(encoded(shareText(filler(10240))));
    EXPECT_FALSE(encoded(shareText(filler(10241))));
}

TEST(Record, RefusesWhatHasNothingToShow) {
    EXPECT_FALSE(encoded(BaseReq()));
    EXPECT_FALSE(encoded(SendMessageToWXReq()));
    EXPECT_FALSE(encoded(shareText("")));
    EXPECT_FALSE(encoded(share({.title = "t"})));
    EXPECT_FALSE(encoded(share({.mediaObject = WXMusicObject{.musicLowBandUrl = "u"}})));
    EXPECT_FALSE(encoded(share({.mediaObject = WXFileObject{"pdf"}})));
    EXPECT_FALSE(encoded(share({.thumbData = "no image", .mediaObject = WXWebpageObject{"u"}})));
    EXPECT_FALSE(AppCommunicateData().RespToData(PayResp()));
    AppCommunicateData bare;
    EXPECT_FALSE(bare.MakeMediaInternalMessage(std::nullopt));
    EXPECT_TRUE(bare.propertList().isEmpty());
}

TEST(Record, RequestsOfWeChatTravelBothWays) {
    const auto launch = with<LaunchFromWXReq>([](auto &request) {
        request.openID = "o";
        request.lang = "zh";
        request.country = "CN";
    });
    AppCommunicateData record;
    ASSERT_TRUE(record.ReqToData(launch, WXMediaInternalMessage{.title = "t", .messageExt = "e"}));
    EXPECT_EQ(record.propertList().value("command"), "2040");
    EXPECT_EQ(record.propertList().value("language"), "zh");

    const auto request = AppCommunicateData(record.propertList()).DataToReq();
    const auto &back = dynamic_cast<const LaunchFromWXReq &>(*request);
    EXPECT_EQ(back.openID, "o");
    EXPECT_EQ(back.lang, "zh");
    EXPECT_EQ(back.country, "CN");
    EXPECT_TRUE(back.message == WXMediaMessage{.messageExt = "e"});

    EXPECT_EQ(encoded(GetMessageFromWXReq())->value("command"), "2000");
    EXPECT_EQ(encoded(ShowMessageFromWXReq())->value("command"), "1010");
}

TEST(Record, ResponsesHaveTheirCommands) {
    const auto check = [](const BaseResp &response, QVariantMap expected) {
        AppCommunicateData record;
        ASSERT_TRUE(record.RespToData(response));
        expected.insert({{"returnFromApp", "0"}, {"result", "1"}, {"sdkver", "1.6.2"}});
        EXPECT_EQ(record.propertList(), expected);
    };
    check(with<SendAuthResp>([](auto &r) { r.state = "s"; }),
          {{"command", "2030"}, {"state", "s"}});
    check(ShowMessageFromWXResp(), {{"command", "1070"}});
    check(with<SendMessageToWXResp>([](auto &r) { r.country = "CN"; }),
          {{"command", "2020"}, {"country", "CN"}});
    check(with<CreateChatRoomResp>([](auto &r) { r.extMsg = "e"; }),
          {{"command", "2050"}, {"messageExt", "e"}});
    check(JoinChatRoomResp(), {{"command", "2060"}});
}

TEST(Record, ReadsLooselyWrittenValues) {
    const AppCommunicateData bare(QVariantMap{{"command", "2020 and more"}});
    EXPECT_EQ(bare.command(), Command::SendMessageResponse);
    EXPECT_EQ(bare.result, 0);
    EXPECT_TRUE(bare.returnFromApp);
    EXPECT_NE(AppCommunicateData({{"command", "2020"}, {"result", "4294967296"}}).result, 0);
    EXPECT_TRUE(AppCommunicateData(QVariantMap{{"result", "-2"}}).propertList().isEmpty());

    EXPECT_EQ(AppCommunicateData({{"command", "1020"}, {"title", "t"}}).textMessage(), "t");
    EXPECT_EQ(AppCommunicateData({{"command", "1030"}, {"scope", "s"}}).authRequest()->scope, "s");
    EXPECT_FALSE(AppCommunicateData({{"command", "1030"}, {"state", "s"}}).authRequest());
    EXPECT_FALSE(AppCommunicateData({{"command", "2030"}, {"state", filler(1025)}}).authResp());
    EXPECT_FALSE(AppCommunicateData({{"command", "1010"}, {"objectType", "9"}}).mediaMessage());
}

TEST(Text, EscapingRulesDiffer) {
    const QString text = "a b&~%#[中";
    EXPECT_EQ(wx_stringByEscapingForURLArgument(text), "a%20b%26~%25%23%5B%E4%B8%AD");
    EXPECT_EQ(wx_stringByEscapingForURLArgumentOnly(text), "a%20b&~%%23%5B%E4%B8%AD");
    EXPECT_EQ(wx_stringByEncodeUrl(text), "a%20b%26%7E%25%23%5B%E4%B8%AD");
    EXPECT_EQ(wx_stringByEncodeByJsonAndUrlEncode("a+\\xE4\\XB8%AD"), "a 中");
}

TEST(Text, Base64ReadsWholeGroups) {
    using namespace WeChatApiUtil;
    EXPECT_EQ(EncodeBase64("abc"), "YWJj");
    EXPECT_FALSE(EncodeBase64(""));
    EXPECT_EQ(DecodeBase64("YWI="), "ab");
    EXPECT_EQ(DecodeBase64("YWJjYW"), "abc");
    EXPECT_EQ(DecodeWithBase64("YW!j"), QByteArray("a`#"));
    EXPECT_FALSE(DecodeWithBase64("YW"));
    EXPECT_FALSE(DecodeWithBase64("===="));
}

TEST(AppRecords, SurviveAnArchive) {
    const auto throughArchive = []<typename T>(const T &record) {
        const auto bytes = platform::archive(QVariant::fromValue(record.encode()));
        const QVariant object = platform::unarchive(bytes.value(), {T::kClassName}).value();
        return T::decode(object.value<platform::ArchivedObject>());
    };
    const AppSettingItem item{"id", std::nullopt, 0xFFFFFFFF, true};
    EXPECT_TRUE(throughArchive(item) == item);

    AppRegisterInfo info{1ull << 40, true, true, true, "a",  "b", "c", "d",        "e", "f",
                         "g",        "h",  "i",  true, "j",  "k", 1,   2,          3,   "l",
                         "m",        4,    5,    true, true, "n", "o", 0x80000001, 7};
    EXPECT_EQ(info.encode().value("needUpdateWaterMark"), true);
    EXPECT_EQ(info.description(), "{ name:a appid:d}");
    const AppRegisterInfo back = throughArchive(info);
    info.rankWeight = 0;
    EXPECT_TRUE(back == info);
    EXPECT_TRUE(AppRegisterInfo::decode({}) == AppRegisterInfo());
}

} // namespace
} // namespace wechat
