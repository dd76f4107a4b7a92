#include "platform/storage/keyed_archive.h"
#include "platform/storage/user_defaults.h"
#include "push/host.h"
#include "push/store/core_data.h"
#include "push/utils.h"

namespace push {
namespace {

class Store : public Host {
protected:
    static PushCoreData &store() { return PushCoreData::sharedInstance(); }

    /// The cache as "a b:30", for a click on a and a session of 30 seconds on b.
    static QString cached(const QString &except = {}) {
        QStringList words;
        for (const QVariant &action : store().cacheMsgsArrayExceptMsgId(except)) {
            const QVariantMap fields = action.toMap();
            words.append(fields["msg_id"].toString());
            if (fields.contains("duration"))
                words.last() += ':' + fields["duration"].toString();
        }
        return words.join(' ');
    }
};

QVariant json(const QByteArray &text) {
    return platform::parseJson(text).value();
}

const QString kMsgsKey = "kPushUserDefaultKeyForMsgs";

QByteArray cacheArchive(const QByteArray &fields) {
    const platform::ArchivedObject root{.classes = {"HashArray"}, .fields = json(fields).toMap()};
    return platform::archive(QVariant::fromValue(root)).value();
}

TEST_F(Store, SessionsOutrankClicksAndOverlongOnesCountAsAMinute) {
    store().saveMsgId("a", 1);
    store().saveMsgId("b", 1, 7200);
    store().saveMsgId("c", 1, -4);
    store().saveMsgId("a", 1, 7300);
    store().saveMsgId("b", 2);
    store().saveMsgId("", 1);
    store().saveMsgId("d", std::nullopt);
    EXPECT_EQ(cached(), "c b:7200 a:60");
    EXPECT_EQ(cached("b"), "c b:7200 a:60");
    EXPECT_EQ(cached("c"), "b:7200 a:60");
}

TEST_F(Store, ArchivesTheLatestTwentyInOrder) {
    for (int index = 0; index <= 20; ++index)
        store().saveMsgId("m" + QString::number(index), index + 0.5);

    const QByteArray bytes = platform::UserDefaults::standard().value(kMsgsKey).toByteArray();
    const auto root =
        platform::unarchive(bytes, {"HashArray"}).value().value<platform::ArchivedObject>();
    const QVariantList entries = root.value("arrayForObjects").toList();
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries.first(), json(R"({"msg_id":"m1","ts":1.5})"));
    EXPECT_EQ(root.value("dictForKeyID").toMap()["m20"], 19);
    EXPECT_EQ(root.value("dictForIdKey").toMap()["0"], "m1");
    EXPECT_EQ(HashArray::fromArchive(bytes).keys(), store().msgCache().keys());
}

TEST_F(Store, DamagedValuesReadAsAbsent) {
    for (const QByteArray &bytes : {QByteArray("junk"), cacheArchive(R"({"arrayForObjects":[1]})"),
                                    cacheArchive(R"({"arrayForObjects":[1,2],"dictForKeyID":{"a":1},
                           "dictForIdKey":{"0":"a","1":"a"}})")})
        EXPECT_EQ(HashArray::fromArchive(bytes).count(), 0);

    auto &defaults = platform::UserDefaults::standard();
    defaults.set(kMsgsKey, 5);
    defaults.set("kPushUserDefaultKeyForLocation", QByteArray("junk"));
    defaults.set("kPushUserDefaultKeyForDeviceToken", "a text");
    PushNetworkLogic::sendClickMsgId("m", 1);
    ASSERT_EQ(sent(), QStringList{"/push_logs"});
    EXPECT_FALSE(lastBody().contains("device_token"));
    EXPECT_FALSE(lastBody().value("header").toMap().contains("lat"));
}

TEST_F(Store, ASuccessKeepsWhatWasSavedWhileItsReportWasInFlight) {
    service.answer("*", {.body = "{}", .fault = support::LoopbackService::Fault::Stall});
    store().saveMsgId("reported", 1);
    store().saveMsgId("m", 1, 5);
    PushNetworkLogic::sendClickMsgId("m", 1);
    ASSERT_TRUE(service.waitForRequests(1));
    store().saveMsgId("m", 1, 30);
    store().setLocation(Location{1, 2, 3});

    service.release();
    ASSERT_EQ(sent(), QStringList{"/push_logs"});
    EXPECT_EQ(cached(), "m:30");
    EXPECT_EQ(store().location(), (Location{1, 2, 3}));
}

TEST(HashArray, RenumbersAfterARemoval) {
    HashArray array;
    for (const char *key : {"a", "b", "c"})
        array.addObject(QString(key).toUpper(), key);
    array.addObject({}, "d");
    array.removeObjectAtIndex(1);
    array.removeObjectAtIndex(2);
    array.removeObjectForKey("unknown");
    EXPECT_EQ(array.description(), R"([["A","C"]][{"a":0,"c":1}][{"0":"a","1":"c"}])");
    EXPECT_EQ(array.objectForKey("c"), "C");
    EXPECT_FALSE(array.objectForKey("b").isValid());
}

TEST(Message, ReadsAPayloadOfAnyShape) {
    const std::pair<const char *, const char *> cases[] = {
        {R"({"aps":{"alert":{"body":"Hi"},"badge":3},"d":"m1","p":5})",
         "Message id [m1] alert [Hi] badge [3] p [0]"},
        {R"({"aps":{"alert":"%1","badge":"2a"},"d":42,"p":"2"})",
         "Message id [42] alert [%1] badge [0] p [2]"},
        {R"({"aps":{"alert":7},"d":null,"p":1.7})", "Message id [] alert [(null)] badge [0] p [1]"},
        {R"({"aps":[],"p":-1})", "Message id [] alert [(null)] badge [0] p [0]"},
        {"[1]", "Message id [] alert [(null)] badge [0] p [0]"}};
    for (const auto &[text, description] : cases)
        EXPECT_EQ(PushMessage(json(text)).description(), description);
    EXPECT_FALSE(PushMessage(QVariant()).isFromRudor());
    EXPECT_FALSE(PushSession(PushMessage(QVariant())).stopSession());
}

TEST(Variants, ShareTheIdentifierAndMayIgnoreALetterOfTheAlphabet) {
    EXPECT_EQ(PushProtocolData::sharedUDIDString(), deviceid::SharedUDID().value());
    EXPECT_EQ(PushUtils::base64Encode("é"), "w6k=");
    PushStringEncoding hex = PushStringEncoding::hexStringEncoding();
    hex.ignoreCharacters("F");
    EXPECT_EQ(hex.stringByDecoding("4F1"), "A");
}

} // namespace
} // namespace push
