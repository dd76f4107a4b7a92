#include "qq_world.h"

#include "platform/application/bundle.h"
#include "qq/share/datastore.h"
#include "qq/share/pasteboards.h"
#include "qq/share/qq_api.h"
#include "qq/share/qq_share_client.h"
#include "qq/share/url_converter.h"

namespace qq {
namespace {

using QQApiMessageAndUrlConverter::urlWithMessage;

const QString kLargeData = "com.tencent.mqq.api.apiLargeData";
const RawUrl kLink("http://a/?b");

int share(ObjectPointer object) {
    return int(QQShareClient::sendReq(SendMessageToQQReq::reqWithContent(std::move(object))));
}

int shareToQZone(ObjectPointer object) {
    return int(
        QQShareClient::SendReqToQZone(SendMessageToQQReq::reqWithContent(std::move(object))));
}

template <typename T, typename Change>
ObjectPointer changed(std::shared_ptr<T> object, Change change) {
    change(*object);
    return object;
}

ObjectPointer text(qsizetype length = 1) {
    return QQApiTextObject::objectWithText(QString(length, 'x'));
}

std::shared_ptr<QQApiNewsObject> news() {
    return QQApiNewsObject::objectWithURL(kLink, "t", "d", QByteArray("P"));
}

ObjectPointer image(qsizetype bytes = 1, qsizetype previewBytes = 0) {
    return QQApiImageObject::objectWithData(QByteArray(bytes, 'D'), QByteArray(previewBytes, 'P'),
                                            {}, {});
}

class Share : public QQWorld {
protected:
    Share() { makeSession(); }

    QQShareClientDelegate recorder() {
        return {.onReq =
                    [this](const QQBaseReq &request) {
                        events << QString("request %1").arg(int(request.type));
                        if (const auto *show = dynamic_cast<const ShowMessageFromQQReq *>(&request))
                            shown = show->message;
                    },
                .onResp =
                    [this](const QQBaseResp &answer) {
                        events << answer.result.value_or("none") + ' ' +
                                      answer.errorDescription.value_or("none");
                    }};
    }

    ObjectPointer shown;
};

TEST_F(Share, GoesOutAsAUrlAndPasteboardDataAndIsAnsweredByAUrl) {
    platform::Bundle bundle = platform::mainBundle();
    bundle.displayName = "App";
    platform::setMainBundle(bundle);
    makeSession().setOpenId("OPENID");

    EXPECT_EQ(share(news()), 0);

    ASSERT_EQ(qqApp.opened.size(), 1);
    EXPECT_EQ(qqApp.opened[0],
              "mqqapi://share/to_fri?callback_name=QQ41DC00CA&callback_type=scheme&cflag=0"
              "&description=ZA==&file_type=news&generalpastboard=1&objectlocation=pasteboard"
              "&openId=OPENID&shareType=0&src_type=app&thirdAppDisplayName=QXBw&title=dA=="
              "&url=aHR0cDovL2EvP2I=&version=1&sdkv=2.9.3");
    EXPECT_EQ(dictionaryOn(Pasteboard::general(), kLargeData),
              QVariantMap({{"previewimagedata", QByteArray("P")}}));
    awaitRequest(kStatisticsPath, "&type=1&to_type=0&act_type=3&");
    awaitRequest("/code.cgi", "result%3D0%26code%3D0%26openid%3DOPENID");

    EXPECT_TRUE(QQShareClient::handleOpenURL(
        RawUrl("QQ41DC00CA://response_from_qq?error=-4&error_description=bm8="), recorder()));
    EXPECT_EQ(events, QStringList{"-4 no"});
}

TEST_F(Share, NeverWaitsForTheServers) {
    server.answer("*", {.fault = support::LoopbackService::Fault::Stall});
    makeSession();
    EXPECT_EQ(share(text()), 0);
    EXPECT_EQ(qqApp.opened.size(), 1);
}

TEST_F(Share, UsesANamedPasteboardForAnOlderQQ) {
    qqApp.schemes = {"mqq", "mqqapi"};
    EXPECT_EQ(share(image(5242880, 70000)), 0);
    EXPECT_FALSE(qqApp.opened[0].contains("generalpastboard"));
    EXPECT_TRUE(dictionaryOn(Pasteboard::named(kLargeData), kLargeData) ==
                QVariantMap({{"file_data", QByteArray(5242880, 'D')},
                             {"previewimagedata", QByteArray(70000, 'P')}}));
    EXPECT_FALSE(Pasteboard::general().data(kLargeData));
}

TEST_F(Share, IsRefusedWhenItsDataCannotBeLeftForQQ) {
    const support::FullDisk full(1000);
    EXPECT_EQ(share(image(5000)), 5);
    EXPECT_TRUE(qqApp.opened.isEmpty());
}

TEST_F(Share, EachKindHasItsOwnAddressAndKeys) {
    const Bytes data = "D";
    const struct {
        ObjectPointer object;
        const char *address;
        Query keys;
    } cases[] = {
        {QQApiTextObject::objectWithText("???"
                                         ">>>"),
         "mqqapi://share/to_fri",
         {{"file_type", "text"}, {"file_data", "Pz8/Pj4+"}, {"objectlocation", "(absent)"}}},
        {QQApiExtendObject::objectWithData(data, {}, {}, {}), "mqqapi:", {{"file_type", "file"}}},
        {changed(QQApiFileObject::objectWithData(data, {}, {}, {}),
                 [](auto &file) { file.fileName = "a&uin=1#/b c"; }),
         "mqqapi:",
         {{"file_type", "localFile"}, {"fileName", "a%26uin%3D1%23/b%20c"}, {"uin", "(absent)"}}},
        {changed(QQApiGroupTribeImageObject::objectWithData({}, {}, {}, {}),
                 [](auto &tribe) { tribe.bid = "12"; }),
         "mqqapi:",
         {{"file_type", "img"}, {"groupTribe_bid", "MTI="}, {"groupTribe_name", "(absent)"}}},
        {QQApiImageArrayForQZoneObject::objectWithimageDataArray(QByteArrayList{"D"}, {}),
         "mqqapi:",
         {{"file_type", "qzone"}, {"objectlocation", "pasteboard"}}},
        {QQApiVideoForQZoneObject::objectWithAssetURL("a", {}),
         "mqqapi:",
         {{"file_type", "qzone"}, {"video_assetURL", "YQ=="}, {"objectlocation", "(absent)"}}},
        {changed(QQApiAudioObject::objectWithURL(kLink, "t"),
                 [](auto &a) { a.flashURL = RawUrl("a"); }),
         "mqqapi:",
         {{"file_type", "audio"}, {"flashurl", "YQ=="}}},
        {QQApiURLObject::objectWithURL(kLink, "t", {}, data, TargetContentType(9)),
         "mqqapi:",
         {{"file_type", "unknown"}}},
        {QQApiCommonContentObject::objectWithLayoutType(1, QStringList{"a"}, {}, data),
         "mqqapi:",
         {{"file_type", "common"}}},
        {QQApiPayObject::objectWithOrderNo("N=1", "I"),
         "mqqapiwallet://wallet/pay?",
         {{"order_no", "N%3D1"}, {"app_info", "I"}, {"cflag", "(absent)"}}},
        {QQApiWPAObject::objectWithUin("5"),
         "mqqwpa://im/chat?",
         {{"chat_type", "wpa"}, {"uin", "5"}, {"callback_name", "QQ41DC00CA"}}},
        {QQApiGroupChatObject::objectWithGroup("6"),
         "mqqwpa:",
         {{"chat_type", "group"}, {"uin", "6"}}},
        {changed(QQApiAddFriendObject::objecWithOpenID("O"), [](auto &f) { f.remark = "a"; }),
         "mqqopensdkfriend://friend/addfriend?",
         {{"addfriend_to_openid", "O"}, {"addfriend_remark", "YQ=="}, {"src_type", "app"}}},
        {QQApiGameConsortiumBindingGroupObject::objectWithGameConsortium("S", "U", "Z", "a"),
         "mqqgamebindinggroup://game/bindinggroup?",
         {{"appid", kAppId}, {"signature", "S"}, {"zoneid", "Z"}, {"displayName", "YQ=="}}}};
    for (const auto &c : cases) {
        ASSERT_EQ(share(c.object), 0) << &c - cases;
        EXPECT_TRUE(qqApp.opened.last().startsWith(c.address)) << &c - cases;
        EXPECT_EQ(restrictedTo(c.keys, rawQuery(qqApp.opened.last())), c.keys);
    }
}

TEST_F(Share, ContentAtItsLimitPassesAndBeyondItIsRefusedWithItsWords) {
    const auto titled = [](int title, int description) {
        return QQApiNewsObject::objectWithURL(kLink, QString(title, 't'),
                                              QString(description, 'd'));
    };
    const auto linked = [](int length) {
        return QQApiNewsObject::objectWithURL(RawUrl(QString(length, 'u')), "t");
    };
    const auto common = [](QStringList texts, Bytes preview) {
        return QQApiCommonContentObject::objectWithLayoutType(0, texts, {}, preview);
    };
    const auto favourite = changed(titled(0, 0), [](auto &link) { link.cflag = 8; });
    for (const ObjectPointer &object : std::initializer_list<ObjectPointer>{
             text(1536), titled(128, 512), linked(1024), image(5242880, 1048576), favourite})
        EXPECT_TRUE(urlWithMessage({object}));

    const std::pair<ObjectPointer, const char *> cases[] = {
        {nullptr, "object is nil"},
        {text(0), "text is nil"},
        {text(1537), "text is too long"},
        {titled(129, 0), "title is too long"},
        {titled(1, 513), "description is too long"},
        {titled(0, 0), "title is nil"},
        {linked(0), "url is nil"},
        {linked(1025), "url is too long"},
        {image(0), "image data is nil"},
        {image(5242881), "image data is too big"},
        {image(1, 1048577), "preview image data is too big"},
        {QQApiExtendObject::objectWithData({}, {}, {}, {}), "data is nil"},
        {QQApiWebImageObject::objectWithPreviewImageURL({}, {}, {}), "preview image url is nil"},
        {common({"a"}, {}), "image data is nil"},
        {common({"a", "b"}, "P"), nullptr},
        {QQApiVideoForQZoneObject::objectWithAssetURL("", {}), nullptr},
        {changed(std::make_shared<QQApiGroupTribeImageObject>(), [](auto &t) { t.bid = "0"; }),
         nullptr},
        {QQApiPayObject::objectWithOrderNo("", "I"), "PayID is nil"},
        {QQApiPayObject::objectWithOrderNo("N", {}), "PayAppInfo is nil"},
        {QQApiWPAObject::objectWithUin(""), "uin is nil"},
        {QQApiGroupChatObject::objectWithGroup({}), "groupID is nil"},
        {QQApiAddFriendObject::objecWithOpenID({}), "openID is nil"}};
    for (const auto &c : cases) {
        const qsizetype before = log.lines().size();
        EXPECT_FALSE(urlWithMessage({c.first})) << &c - cases;
        const QString logged = log.lines().mid(before).join('\n');
        EXPECT_EQ(logged.section("param error: ", 1), QString(c.second)) << &c - cases;
    }

    const auto toTribe = [&](int title, int description) {
        return urlWithMessage({titled(title, description), MessageType::ShareToGroupTribe})
            .has_value();
    };
    EXPECT_TRUE(toTribe(4, 700) && toTribe(25, 10));
    EXPECT_FALSE(toTribe(3, 10) || toTribe(26, 10) || toTribe(4, 9) || toTribe(4, 701));
}

TEST_F(Share, LinksAreCheckedForWhatQQTakes) {
    const auto check = [](ObjectPointer object) {
        return QQApi::checkQQApiURLMessage({.object = std::move(object)});
    };
    EXPECT_TRUE(check(news()));
    EXPECT_FALSE(check(nullptr));
    EXPECT_TRUE(log.contains("param error: object is nil"));
    EXPECT_FALSE(check(changed(news(), [](auto &link) { link.title = ""; })));
    EXPECT_FALSE(check(
        changed(news(), [](auto &link) { link.url = RawUrl("http://a/" + QString(1017, 'x')); })));
    EXPECT_TRUE(log.contains("url is too long"));
}

TEST_F(Share, RefusalsComeInOrder) {
    struct OwnText : QQApiTextObject {};
    QQApiDatastore::instance().scheme.reset();
    qqApp.schemes = {};
    EXPECT_EQ(share(nullptr), 2);
    qqApp.schemes = {"mqq"};
    EXPECT_EQ(share(nullptr), 1);
    EXPECT_EQ(share(QQApiPayObject::objectWithOrderNo("N", "I")), 2);
    EXPECT_EQ(share(QQApiWPAObject::objectWithUin("5")), 2);
    qqApp.schemes = {"mqq", "mqqapi"};
    EXPECT_EQ(share(nullptr), 6);
    makeSession();
    EXPECT_EQ(int(QQApi::sendMessage(std::make_shared<QQApiMessage>(
                  QQApiMessage{nullptr, MessageType::ShareResponse}))),
              3);
    EXPECT_EQ(share(nullptr), 4);
    EXPECT_EQ(int(QQShareClient::SendReqToQQGroupTribe(SendMessageToQQReq(news()))), 2);
    EXPECT_EQ(share(QQApiWebImageObject::objectWithPreviewImageURL(kLink, {}, {})), 5);
    EXPECT_EQ(share(changed(std::make_shared<OwnText>(), [](auto &own) { own.text = "x"; })), 5);
    EXPECT_EQ(int(QQShareClient::sendReq(ShowMessageFromQQReq(text()))), -1);
    EXPECT_TRUE(qqApp.opened.isEmpty());
    awaitRequest("/code.cgi", "result%3D1%26code%3D4%26");
    qqApp.starts = false;
    EXPECT_EQ(share(text()), -1);
}

TEST_F(Share, QZoneTakesLinksAndSendsTheRestToAChatUnlessTheWebShareIsAllowed) {
    EXPECT_EQ(shareToQZone(news()), 0);
    EXPECT_EQ(rawQuery(qqApp.opened.last())["shareType"], "1");
    EXPECT_EQ(shareToQZone(text()), 0);
    EXPECT_EQ(rawQuery(qqApp.opened.last())["shareType"], "0");

    QQOAuth::openSDKWebViewQQShareEnable();
    EXPECT_EQ(shareToQZone(text()), 10000);
    EXPECT_EQ(shareToQZone(image()), 10001);
    EXPECT_EQ(shareToQZone(QQApiVideoForQZoneObject::objectWithAssetURL("a", {})), 2);
}

TEST_F(Share, QQCanAskToShowAndToPickContent) {
    ASSERT_TRUE(
        QQObjectPasteboard(kLargeData).setObject(QVariantMap{{"file_data", QByteArray("D")}}));
    const auto ask = [&](const char *rest) {
        return QQShareClient::handleOpenURL(RawUrl(QString("QQ41DC00CA://") + rest), recorder());
    };
    ASSERT_TRUE(ask("request_from_qq/view?file_type=image&title=dA=="));
    ASSERT_TRUE(shown && shown->isExactly<QQApiImageObject>());
    EXPECT_EQ(shown->as<QQApiImageObject>()->data, "D");
    EXPECT_EQ(shown->title, "t");
    ASSERT_TRUE(ask("request_from_qq/view?file_type=video&url=aHR0cDovL2EvP2I="));
    ASSERT_TRUE(shown && shown->isExactly<QQApiVideoObject>());
    EXPECT_EQ(shown->as<QQApiVideoObject>()->url, kLink);
    EXPECT_TRUE(ask("request_from_qq/pick?a=1"));
    for (const char *strange :
         {"", "request_from_qq/pick", "request_from_qq/x?a=1", "elsewhere?error=0"})
        EXPECT_FALSE(ask(strange)) << strange;
    EXPECT_EQ(events, QStringList({"request 2", "request 2", "request 0"}));

    EXPECT_EQ(int(QQShareClient::sendResp(GetMessageFromQQResp(text()))), 0);
    const Query keys{{"messagetype", "responsefromapp"}, {"shareType", "(absent)"}};
    EXPECT_EQ(restrictedTo(keys, rawQuery(qqApp.opened.last())), keys);

    events.clear();
    EXPECT_FALSE(QQShareClient::responseToSendMessageToQQ(text(), recorder()));
    auto outcome = std::make_shared<QQApiResultObject>();
    outcome->error = "-4";
    EXPECT_TRUE(QQShareClient::responseToSendMessageToQQ(outcome, recorder()));
    EXPECT_EQ(events, QStringList{"-4 none"});
}

TEST_F(Share, OpensQQAndAGroupsCard) {
    EXPECT_TRUE(QQShareClient::openQQ());
    EXPECT_TRUE(QQApi::joinGroup("", "k&x"));
    EXPECT_EQ(qqApp.opened, QStringList({"mqq://sourceScheme=QQ41DC00CA?sdkv=2.9.3",
                                         "mqqapi://card/show_pslcard?src_type=internal&version=1"
                                         "&key=k%26x&card_type=group&source=external&sdkv=2.9.3"}));
}

TEST_F(Share, RegistrationReplacesItsOwnRecordAndKeepsTheOthers) {
    const QQArrayPasteboard board("com.tencent.mqq.api.registerAppPlugin", "QQPluginMetadata");
    board.clear();
    ASSERT_TRUE(
        board.addObject(QVariant::fromValue(platform::ArchivedObject{.classes = {"Unknown"}})));
    platform::setMainBundle(
        {.identifier = "org.x",
         .name = "X",
         .version = "3",
         .iconFiles = {"missing.png", "qq/error.png", "qq/success.png", "qq/qqicon.png"}});
    QQApi::registerPluginWithId("QQ1");
    QQApi::registerPluginWithId("QQ2");

    const QVariantList records = board.objectArray().value();
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].isNull());
    const auto own = records[1].value<platform::ArchivedObject>();
    EXPECT_EQ(own.value("scheme"), "QQ2");
    EXPECT_EQ(own.value("displayName"), "X");
    EXPECT_EQ(own.value("iconFiles").toMap().keys(),
              QStringList({"qq/error.png", "qq/success.png"}));
}

TEST(SharePasteboards, ADataArrayPassesOnWhatItCannotRead) {
    const auto object = [](const QString &className) {
        return QVariant::fromValue(platform::ArchivedObject{.classes = {className}});
    };
    QQDataArray array = QQDataArray::arrayWithObjectArray({object("Other"), object("Mine")});
    array.addObject(QVariant());
    EXPECT_FALSE(array.replaceObjectAtIndex(3, object("Mine")));
    EXPECT_FALSE(array.removeObjectAtIndex(-1));
    ASSERT_EQ(array.count(), 3);

    const auto bytes = platform::archive(array.archived());
    ASSERT_TRUE(bytes);
    auto read = QQDataArray::fromArchived(platform::unarchive(*bytes, {"QQDataArray"}).value());
    ASSERT_TRUE(read);
    const QVariantList mine = read->objectArray("Mine");
    ASSERT_EQ(mine.size(), 3);
    EXPECT_TRUE(mine[0].isNull());
    EXPECT_EQ(mine[1].value<platform::ArchivedObject>().classes, QStringList{"Mine"});
    EXPECT_TRUE(mine[2].isNull());
    EXPECT_EQ(read->objectArray("Other").value(0).value<platform::ArchivedObject>().classes,
              QStringList{"Other"});

    EXPECT_TRUE(read->removeObjectAtIndex(0));
    EXPECT_TRUE(read->replaceObjectAtIndex(1, object("Mine")));
    EXPECT_EQ(read->objectArray("Mine").value(1).value<platform::ArchivedObject>().classes,
              QStringList{"Mine"});
    read->removeAllObjects();
    EXPECT_EQ(read->count(), 0);
    EXPECT_FALSE(QQDataArray::fromArchived(object("Other")));
}

TEST(SharePasteboards, KeepAdItemsAndClearOnlyTheirOwnType) {
    const QList<QQApiAdItem> items{{.title = "a", .target = kLink}, {.imageData = "b"}};
    ASSERT_TRUE(QQApiDatastore::setAdItemArray({{.title = "old"}}));
    ASSERT_TRUE(QQApiDatastore::setAdItemArray(items));
    EXPECT_EQ(QQApiDatastore::getAdItemArray(), items);

    ASSERT_TRUE(Pasteboard::general().setItems({{{kLargeData, "x"}, {"other", "y"}}}));
    QQApiDatastore::clearApiLargeData();
    EXPECT_EQ(Pasteboard::general().items(), QList<Pasteboard::Item>({{{"other", "y"}}}));

    EXPECT_TRUE(QQPasteboardMgr::getObjectPasteboardByName("n"));
    EXPECT_FALSE(QQPasteboardMgr::getArrayPasteboardByName("n"));
}

TEST(IncomingUrl, KeepsTheQueryAsQQWroteIt) {
    const auto url = QQApiURLDecoder::decoderWithUrl(
        RawUrl("QQ41C152D5://response_from_qq/x?error=-4&b=YQ==&c&d="));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme + ' ' + url->host + ' ' + url->path, "QQ41C152D5 response_from_qq /x");
    EXPECT_EQ(url->queryItem, (Query{{"error", "-4"}, {"b", "YQ=="}, {"d", ""}}));
    EXPECT_EQ(QQApiMessageAndUrlConverter::messageWithResponseFromQQ(*url).type,
              MessageType::ShareResponse);
    EXPECT_FALSE(QQApiURLDecoder::decoderWithUrl(RawUrl("")));
    EXPECT_EQ(QQApiMessage::messageWithObject(text()).type, MessageType::ShareToFriend);
}

TEST(IncomingUrl, ABuiltUrlReadsBackItemForItem) {
    // A value may hold the delimiters; Base64 must reach QQ as it stands.
    const Query query{
        {"file_type", "text"}, {"title", "a&cflag=8#b c"}, {"d", "YQ=="}, {"名", "é%"}};
    const auto url = QQApiURLEncoder::urlWithScheme("mqqapi", "share", "/to_fri", query);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text(), "mqqapi://share/to_fri?d=YQ==&file_type=text&title=a%26cflag=8%23b%20c&"
                           "%E5%90%8D=%C3%A9%25");
    const auto read = QQApiURLDecoder::decoderWithUrl(*url);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->queryItem.keys(), QStringList({"%E5%90%8D", "d", "file_type", "title"}));
    EXPECT_EQ(read->queryItem.value("d"), "YQ==");

    EXPECT_EQ(QQApiURLEncoder::urlWithScheme("QQ1", std::nullopt, std::nullopt, {})->text(),
              "QQ1://");
    EXPECT_FALSE(QQApiURLEncoder::urlWithScheme(std::nullopt, "share", "/to_fri", query));
}

TEST(OutgoingUrl, EachKindsBuilderChecksOnlyTheContent) {
    using namespace QQApiMessageAndUrlConverter;
    const auto link = news();
    EXPECT_EQ(urlWithURLObject(link, MessageType::ShareToQZone),
              urlWithMessage({link, MessageType::ShareToQZone}));
    // The group's limits on the title belong to the message.
    EXPECT_FALSE(urlWithMessage({link, MessageType::ShareToGroupTribe}));
    EXPECT_TRUE(urlWithURLObject(link, MessageType::ShareToGroupTribe));

    EXPECT_FALSE(
        urlWithTextObject(QQApiTextObject::objectWithText(""), MessageType::ShareToFriend));
    EXPECT_FALSE(urlWithPayObject(nullptr, MessageType::ShareToFriend));
    const auto chat = std::make_shared<QQApiWPAObject>();
    chat->uin = "10";
    EXPECT_TRUE(urlWithWPAObject(chat, MessageType::ShareToFriend)->text().startsWith("mqqwpa://"));
}

TEST(OutgoingUrl, TheQueryStepsWorkAlone) {
    using namespace QQApiMessageAndUrlConverter;
    QQApiQueryItem query;
    setTitle("t", std::nullopt, "应用", query);
    setPreviewImageData(QByteArray("\xFF\xFE"), query);
    setString("s", "", query);
    setString("s&x=1", "k", query);
    setURL(RawUrl("http://a.invalid/?b=1"), "u", query);
    query.set("v", "a&b=c");
    EXPECT_EQ(urlWithQueryItem(query, MessageType::ShareToQZone, 8)->text(),
              "mqqapi://share/to_fri?cflag=8&k=cyZ4PTE=&previewimageData=//4=&shareType=1&"
              "thirdAppDisplayName=5bqU55So&title=dA==&u=aHR0cDovL2EuaW52YWxpZC8/Yj0x&v=a%26b%3Dc");
    EXPECT_EQ(urlWithQueryItemForWPA(query)->text().section('?', 0, 0), "mqqwpa://im/chat");

    ASSERT_TRUE(setPasteBoardPrevImageData(QByteArray("P"), std::nullopt, QByteArrayList{"I"}));
    EXPECT_EQ(QQApiDatastore::getApiLargeData(),
              QVariantMap({{"previewimagedata", QByteArray("P")},
                           {"image_data_list", QVariantList{QByteArray("I")}}}));
}

TEST(MessageArchive, KeepsOnlyTheKindsAndFieldsThatQQReads) {
    const RawUrl announcement("QQ1://x?NeedToGetData=true");
    const auto roundTrip = [&](ObjectPointer object) {
        EXPECT_TRUE(QQApiDatastore::setApiMessage({std::move(object), MessageType::ShareToQZone}));
        return QQApiMessageAndUrlConverter::messageWithUrlUsedClipboard(announcement)
            .value()
            .object;
    };
    EXPECT_TRUE(
        roundTrip(std::make_shared<QQApiGroupTribeImageObject>())->isExactly<QQApiImageObject>());
    EXPECT_TRUE(roundTrip(std::make_shared<QQApiFileObject>())->isExactly<QQApiExtendObject>());
    EXPECT_TRUE(roundTrip(std::make_shared<QQApiPayObject>())->isExactly<QQApiObject>());
    EXPECT_FALSE(roundTrip(nullptr));

    const ObjectPointer copy =
        roundTrip(changed(news(), [](auto &link) { link.previewImageURL = kLink; }));
    const auto *link = copy->as<QQApiNewsObject>();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url, kLink);
    EXPECT_EQ(link->previewImageData, "P");
    EXPECT_EQ(link->targetContentType, TargetContentType::News);
    EXPECT_FALSE(link->previewImageURL);

    const QString name = "com.tencent.mqq.api.apiMessage";
    for (const QByteArray &bad :
         {QByteArray("bplist00"), *platform::archive(QVariant::fromValue(
                                      platform::ArchivedObject{.classes = {"Other"}}))}) {
        ASSERT_TRUE(Pasteboard::named(name).setData(name, bad));
        EXPECT_FALSE(QQApiDatastore::getApiMessage());
    }
}

} // namespace
} // namespace qq
