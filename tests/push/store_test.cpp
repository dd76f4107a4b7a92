#include "platform/storage/keyed_archive.h"
#include "platform/storage/user_defaults.h"
#include "push/host.h"
#include "push/store/core_data.h"
#include "push/utils.h"
#include "support/plain_archive.h"

#include <future>
#include <thread>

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

/// The root object's dictionary `field` of a keyed archive, as "key=value" pairs with each key
/// given as its property-list type (an integer as i0, a text as s0), read without our own reader.
QStringList archivedDictionary(const QByteArray &bytes, const char *field) {
    const support::PlainArchive archive(bytes);
    plist_t dictionary = archive.object(plist_dict_get_item(archive.root(), field));
    plist_t keys = plist_dict_get_item(dictionary, "NS.keys");
    plist_t values = plist_dict_get_item(dictionary, "NS.objects");
    QStringList pairs;
    for (uint32_t i = 0; i < plist_array_get_size(keys); ++i) {
        plist_t key = archive.object(plist_array_get_item(keys, i));
        QString name = "?";
        if (plist_get_node_type(key) == PLIST_UINT) {
            uint64_t number = 0;
            plist_get_uint_val(key, &number);
            name = 'i' + QString::number(number);
        } else if (plist_get_node_type(key) == PLIST_STRING) {
            name = 's' + support::PlainArchive::text(key);
        }
        pairs.append(name + '=' +
                     support::PlainArchive::text(archive.object(plist_array_get_item(values, i))));
    }
    return pairs;
}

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
    support::settle();

    const QByteArray bytes = platform::UserDefaults::standard().value(kMsgsKey).toByteArray();
    const auto root =
        platform::unarchive(bytes, {"HashArray"}).value().value<platform::ArchivedObject>();
    const QVariantList entries = root.value("arrayForObjects").toList();
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries.first(), json(R"({"msg_id":"m1","ts":1.5})"));
    EXPECT_EQ(root.value("dictForKeyID").toMap()["m20"], 19);
    EXPECT_EQ(root.value("dictForIdKey").toMap()["0"], "m1");
    EXPECT_EQ(HashArray::fromArchive(bytes).keys(), store().msgCache().keys());

    const QStringList keys = archivedDictionary(bytes, "dictForIdKey");
    ASSERT_EQ(keys.size(), 20);
    EXPECT_EQ(keys.first(), "i0=m1");
    EXPECT_EQ(keys.last(), "i19=m20");
    EXPECT_TRUE(keys.contains("i10=m11"));
}

TEST_F(Store, WritesTheCacheOnItsQueueWithoutTheCallerWaiting) {
    auto &defaults = platform::UserDefaults::standard();
    const auto blockQueue = [] {
        auto resume = std::make_shared<std::promise<void>>();
        // Bounded, so that a save that waited for the queue fails the test instead of hanging it.
        store().msgCacheQueue().post([resumed = resume->get_future().share()] {
            resumed.wait_for(std::chrono::seconds(30));
        });
        return resume;
    };
    const auto writtenOnQueue = [&] {
        return store().msgCacheQueue().run([&] { return defaults.contains(kMsgsKey); });
    };

    auto resume = blockQueue();
    store().saveMsgId("m", 1);
    EXPECT_FALSE(defaults.contains(kMsgsKey));
    resume->set_value();
    EXPECT_TRUE(writtenOnQueue());
    EXPECT_EQ(cached(), "m");

    resume = blockQueue();
    store().clearCacheMsgs();
    EXPECT_TRUE(defaults.contains(kMsgsKey));
    resume->set_value();
    EXPECT_FALSE(writtenOnQueue());
    EXPECT_EQ(cached(), "");
}

TEST_F(Store, ASaveJustBeforeTheQuitIsThereAtTheNextLaunch) {
    ASSERT_EQ(support::inEarlierLaunch([] {
                  store().saveMsgId("m", 1, 30);
                  platform::terminateApplication();
              }),
              0);
    EXPECT_EQ(cached(), "m:30");
}

TEST_F(Store, AReportSeesTheSavesOfAnotherThreadWholeAndInOrder) {
    constexpr int kSaves = 400;
    // What the first `saves` leave: the newest twenty, newest first.
    const auto leftBy = [](int saves) {
        QStringList ids;
        for (int index = saves - 1; index >= std::max(0, saves - 20); --index)
            ids.append('m' + QString::number(index));
        return ids.join(' ');
    };
    std::atomic<bool> saved = false;
    std::thread saver([&] {
        for (int index = 0; index < kSaves; ++index)
            store().saveMsgId('m' + QString::number(index), index);
        saved = true;
    });
    while (!saved && !HasFailure()) {
        const QString report = cached();
        const int saves = report.isEmpty() ? 0 : report.section(' ', 0, 0).mid(1).toInt() + 1;
        EXPECT_EQ(report, leftBy(saves));
    }
    saver.join();
    EXPECT_EQ(cached(), leftBy(kSaves));
}

TEST(HashArray, ReadsAnArchiveThatKeysItsIndexesByText) {
    const QByteArray older = cacheArchive(R"({"arrayForObjects":["A","B"],
        "dictForKeyID":{"a":0,"b":1},"dictForIdKey":{"0":"a","1":"b"}})");
    ASSERT_EQ(archivedDictionary(older, "dictForIdKey"), QStringList({"s0=a", "s1=b"}));
    const HashArray array = HashArray::fromArchive(older);
    EXPECT_EQ(array.keys(), QStringList({"a", "b"}));
    EXPECT_EQ(archivedDictionary(array.toArchive(), "dictForIdKey"), QStringList({"i0=a", "i1=b"}));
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

TEST(HashArray, KeysItsKeysByTheNumberOfTheirIndex) {
    HashArray array;
    QStringList described;
    for (int index = 0; index < 11; ++index) {
        array.addObject(index, 'k' + QString::number(index));
        described << QString(R"("%1":"k%1")").arg(index);
    }
    const QMap<qsizetype, QString> keys = array.dictForIdKey();
    EXPECT_EQ(keys.keys(), QList<qsizetype>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(keys.value(10), "k10");
    EXPECT_TRUE(array.description().endsWith("[{" + described.join(',') + "}]"))
        << array.description().toStdString();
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
