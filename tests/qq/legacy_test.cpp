#include "qq_world.h"

#include "platform/application/bundle.h"
#include "qq/legacy/api_interface.h"
#include "qq/legacy/data_mgr.h"
#include "qq/legacy/req_mgr.h"

namespace qq {
namespace {

using platform::ArchivedObject;

QVariant object(QStringList classes, QVariantMap fields, QVariantMap scalars = {}) {
    return QVariant::fromValue(ArchivedObject{classes, fields, scalars});
}

QVariant requestFrom(int platform, int seq, const QVariantList &messages = {}) {
    return object({"TencentApiReq"}, {{"arrMessage", messages}},
                  {{"nPlatform", platform}, {"nSeq", seq}});
}

QVariant imageWanted(int type) {
    return object({"TencentImageMessageObjV1", "TencentBaseMessageObj"}, {}, {{"nType", type}});
}

int respond(const QVariant &request) {
    return int(TencentApiInterface::sendRespMessageToTencentApp(
        TencentApiResp::respFromReq(TencentApiReq::fromArchived(request).value())));
}

class Legacy : public QQWorld {
protected:
    Legacy() {
        platform::setMainBundle(
            {.identifier = "abc", .urlTypes = {{"tencentApiIdentifier", {"own.content"}}}});
        qqApp.schemes = {"mqzone", "tencentapi.qzone.reqContent"};
        makeSession();
    }

    bool receive(const QVariant &message, const QString &host = "kTecentReqContent") {
        EXPECT_TRUE(Pasteboard::general().setData("T", *platform::archive(message, "object")));
        return QQOAuth::HandleOpenURL(
            RawUrl("own.content://" + host + "/kTencentReqContent?kPastboardType=T"));
    }
};

TEST_F(Legacy, ARefusedRequestIsAnsweredOnTheGeneralPasteboard) {
    const QVariant newerText =
        object({"TencentTextMessageObjV2", "TencentTextMessageObjV1", "TencentBaseMessageObj"},
               {{"sText", "hello"}});
    delegate->onTencentReq = [&](const TencentApiReq &request) {
        events << *dynamic_cast<TencentTextMessageObjV1 &>(*request.arrMessage.at(0)).sText;
        return false;
    };
    EXPECT_TRUE(receive(requestFrom(1, 42, {newerText})));
    EXPECT_EQ(events, QStringList{"hello"});

    const QString type = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(qqApp.opened,
              QStringList{"tencentapi.qzone.reqContent://kTecentReqContent/kTencentRespContent"
                          "?kPastboardName=@general&kPastboardType=" +
                          type + "&sdkv=2.9.3"});
    const auto answer =
        platform::unarchive(Pasteboard::general().data(type).value(),
                            {"TencentApiResp", "TencentApiReq", "TencentTextMessageObjV1"},
                            "object")
            .value()
            .value<ArchivedObject>();
    EXPECT_EQ(answer.value("nRetCode"), -1);
    EXPECT_EQ(answer.value("objReq").value<ArchivedObject>().value("nSeq"), 42);
}

TEST_F(Legacy, WhatIsNoRequestReachesNobody) {
    delegate->onTencentReq = [&](const auto &) { return (events << "request").isEmpty(); };
    EXPECT_FALSE(receive(requestFrom(1, 1), "kTencentReqContent"));
    EXPECT_FALSE(receive(object({"TencentApiResp"}, {})));
    EXPECT_FALSE(receive(requestFrom(1, 1, {object({"Stranger"}, {})})));
    EXPECT_FALSE(Pasteboard::general().data("T"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Legacy, AResponseGoesToItsOwnFunctionAndIsNotAnswered) {
    delegate->onTencentReq = [&](const auto &) { return (events << "request").isEmpty(); };
    delegate->onTencentResp = [&](const TencentApiResp &response) {
        events << QString::number(response.objReq.value().nSeq());
    };
    EXPECT_FALSE(receive(object({"TencentApiResp"}, {{"objReq", requestFrom(1, 3)}})));
    EXPECT_EQ(events, QStringList{"3"});
    EXPECT_TRUE(qqApp.opened.isEmpty());
}

TEST_F(Legacy, AResponseGoesOnlyToQZoneAndOnlyIfValid) {
    EXPECT_EQ(respond(requestFrom(0, 1)), 0);
    EXPECT_EQ(respond(requestFrom(1, 1, {imageWanted(1)})), 3);
    EXPECT_EQ(respond(requestFrom(1, 1, {imageWanted(2)})), 3);
    TencentImageMessageObjV1 largest;
    largest.dataImage = QByteArray(10485760, 'x');
    EXPECT_TRUE(largest.isVaild());
    EXPECT_EQ(respond(requestFrom(1, 1, {largest.archived()})), 3);
    EXPECT_TRUE(qqApp.opened.isEmpty());

    qqApp.starts = false;
    EXPECT_EQ(respond(requestFrom(1, 1)), 4);
    qqApp.schemes = {"mqzone"};
    EXPECT_EQ(respond(requestFrom(1, 1)), 2);
    qqApp.schemes = {};
    EXPECT_EQ(respond(requestFrom(1, 1)), 1);
}

TEST_F(Legacy, EachStepOfTheExchangeWorksAlone) {
    const auto decoded = TencentUrlDecoder::decoderWithUrl(
        RawUrl("own.content://kTecentReqContent/kTencentRespContent?kPastboardType=a%20b&x&y=1=2"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->scheme + ' ' + decoded->host + ' ' + decoded->path.value(),
              "own.content kTecentReqContent kTencentRespContent");
    EXPECT_EQ(decoded->queryItem, (Query{{"kPastboardType", "a%20b"}, {"y", "1=2"}}));
    EXPECT_FALSE(TencentUrlDecoder::decoderWithUrl(RawUrl("own.content://h/"))->path);

    EXPECT_EQ(TencentApiUtil::scheme("tencentApiIdentifier"), QStringList{"own.content"});
    EXPECT_FALSE(TencentApiUtil::scheme("other"));

    // A response for QQ goes on the pasteboard, but only QZone has a URL to be told by.
    const QString type = TencentApiUtil::md5("abc");
    EXPECT_FALSE(TencentMessagePack::packTencentRespMessage("for QQ", TencentPlatform::QQ));
    EXPECT_EQ(Pasteboard::general().data(type), "for QQ");
    const auto url =
        TencentMessagePack::packTencentRespMessage("for QZone", TencentPlatform::QZone);
    EXPECT_EQ(url.value().text(), "tencentapi.qzone.reqContent://kTecentReqContent/"
                                  "kTencentRespContent?kPastboardName=@general&kPastboardType=" +
                                      type);
    ASSERT_TRUE(TencentMessagePack::packTencentReqMessage("request", kAppId));
    EXPECT_EQ(Pasteboard::general().data(type), "request");

    const QVariant response = object({"TencentApiResp"}, {{"objReq", requestFrom(1, 3)}});
    ASSERT_TRUE(Pasteboard::general().setData("T", *platform::archive(response, "object")));
    const QVariant parsed = TencentMessageParse::parseTencentMessage(
        RawUrl("own.content://kTecentReqContent/kTencentRespContent?kPastboardType=T"));
    EXPECT_EQ(TencentApiResp::fromArchived(parsed).value().objReq->nSeq(), 3);
    EXPECT_FALSE(Pasteboard::general().data("T"));

    EXPECT_TRUE(TencentApiInterface::installIphoneQZone());
    EXPECT_TRUE(TencentApiInterface::iphoneQZoneSupportApi());
    qqApp.schemes = {"mqq"};
    EXPECT_FALSE(TencentApiInterface::installIphoneQZone() ||
                 TencentApiInterface::iphoneQZoneSupportApi());
}

TEST(ImageAndVideo, OnlyOnePartHasContent) {
    TencentImageAndVideoMessageObjV1 both("no picture", "video");
    EXPECT_FALSE(both.objImageMessage().dataImage);
    both.setDataImage(png({1, 1}));
    EXPECT_FALSE(both.objVideoMessage().sUrl);
    both.setVideoUrl("again");

    const auto copy = std::dynamic_pointer_cast<TencentImageAndVideoMessageObjV1>(
        TencentBaseMessageObj::fromArchived(both.archived()));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->objImageMessage().dataImage);
    EXPECT_EQ(copy->objVideoMessage().sUrl, "again");
}

TEST(RequestRegistry, GivesEachRequestItsOwnKey) {
    TencentReqMgr registry;
    const auto first = *TencentApiReq::fromArchived(requestFrom(1, 5, {imageWanted(0)}));
    const qint64 key = registry.seqFromReq(first);
    const qint64 other = registry.seqFromReq(*TencentApiReq::fromArchived(requestFrom(0, 5)));
    EXPECT_NE(key, other);
    EXPECT_EQ(registry.seqFromReq(first), key);
    EXPECT_EQ(registry.addReq(first), key);
    EXPECT_EQ(registry.arrReq().size(), 2);
    EXPECT_TRUE(registry.isContainMessageType(key, TencentReqMgr::Version::Image));
    EXPECT_FALSE(registry.isContainMessageType(key, TencentReqMgr::Version::Audio));
    registry.rmReq(first);
    EXPECT_FALSE(registry.reqFromSeq(key));
    EXPECT_TRUE(registry.respFromSeq(other));
}

TEST(ObjectStore, NeverReplacesAnObjectAndReallyRemoves) {
    TencentDataMgr store;
    EXPECT_EQ(store.addObjectInDataMgr("a"), "NSString_0");
    EXPECT_EQ(store.addObjectInDataMgr("b"), "NSString_1");
    EXPECT_EQ(store.addObjectInDataMgr(QSize()), std::nullopt);
    store.removeObjectFromDataMgr("a");
    EXPECT_EQ(store.objSize("NSString_0"), 0);
    EXPECT_EQ(store.addObjectInDataMgr("c"), "NSString_2");
    EXPECT_TRUE(store.removeKeyFromDataMgr("Never_9"));
    EXPECT_FALSE(store.removeKeyFromDataMgr("_9"));

    const QVariantMap dictionary{{"k", "v"}};
    EXPECT_EQ(store.addObjectInPastboard(*store.addObjectInDataMgr(dictionary)),
              "com.tencent.qqapi.dataNSDictionary_0");
    EXPECT_EQ(dictionaryOn(Pasteboard::general(), "com.tencent.qqapi.dataNSDictionary_0"),
              dictionary);
    store.removeAllObject();
    EXPECT_FALSE(store.objByKey("NSString_1").isValid());
}

TEST(ObjectStore, GroupsItsValuesByTheClassPartOfTheirKeys) {
    TencentDataMgr store;
    store.addObjectInDataMgr("a");
    store.addObjectInDataMgr(1);
    store.addObjectInDataMgr("b");
    EXPECT_EQ(store.dataDic(),
              TencentDataMgr::DataDic({{"NSString", {{"NSString_0", "a"}, {"NSString_1", "b"}}},
                                       {"NSNumber", {{"NSNumber_0", 1}}}}));

    store.setDataDic({{"My_Class", {{"My_Class_0", "y"}}}});
    EXPECT_EQ(store.objByKey("My_Class_0"), "y");
    EXPECT_EQ(store.objSize("My_Class_0"), platform::archive("y")->size());
    EXPECT_FALSE(store.objByKey("NSString_0").isValid());
    EXPECT_TRUE(store.removeKeyFromDataMgr("My_Class_0"));
    EXPECT_EQ(store.dataDic(), TencentDataMgr::DataDic({{"My_Class", {}}}));
}

} // namespace
} // namespace qq
