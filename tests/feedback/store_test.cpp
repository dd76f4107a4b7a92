#include "feedback/feedback_service.h"
#include "feedback/feedback_util.h"
#include "feedback/model/migration.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/user_defaults.h"

namespace feedback {
namespace {

using namespace support;
using platform::UserDefaults;
using testing::ElementsAre;
using Store = FeedbackService;

QVariant message(const QString &id, const QString &text) {
    return QVariantMap{{"reply_id", id}, {"content", text}};
}

TEST_F(Store, LoadsWithoutRepeatsAndSavesAroundForeignEntries) {
    const QVariant noId = QVariantMap{{"content", "old"}};
    const QVariantList records{message("1", "a"), noId, message("1", "b"), noId, message("2", "c")};
    ASSERT_TRUE(platform::writePropertyList(
        root() + "fb_content.plist", QVariantMap{{"topicAndReplies", records}, {"foreign", 1}}));
    ConversationStore first;
    first.uid = "U";
    first.uuid = "I";
    first.feedbackId = "C";
    first.userInformation = first.remarkInfo = QVariantMap{{"k", "v"}};
    EXPECT_TRUE(first.saveFeedbackContent() && first.saveFeedbackBaseInfo());
    EXPECT_THAT(savedTexts(), ElementsAre("a", "old", "old", "c"));
    EXPECT_EQ(readStored("fb_content.plist")["foreign"], 1);

    first.uid.reset();
    first.saveFeedbackBaseInfo();
    const ConversationStore second;
    EXPECT_THAT((QList{second.uid, second.uuid, second.feedbackId}), ElementsAre("U", "I", "C"));
    EXPECT_EQ(second.userInformation, first.userInformation);
    EXPECT_EQ(second.remarkInfo, first.remarkInfo);
}

TEST_F(Store, ReadingAgainGivesTheFilesListsAndNoneOnceItIsGone) {
    const QVariant noId = QVariantMap{{"content", "old"}};
    ASSERT_TRUE(platform::writePropertyList(
        root() + "fb_content.plist",
        QVariantMap{{"topicAndReplies", QVariantList{message("1", "a"), noId, message("1", "b")}},
                    {"theNewReplies", QVariantList{message("1", "a")}}}));
    ConversationStore store;
    store.readFeedbackData();
    QStringList texts;
    for (const Record &record : std::as_const(store.topicAndReplies))
        texts << record.value("content").toString();
    EXPECT_THAT(texts, ElementsAre("a", "old"));
    EXPECT_EQ(store.theNewReplies.size(), 1);

    ASSERT_TRUE(QFile::remove(ConversationStore::feedbackContentPath()));
    store.readFeedbackData();
    EXPECT_TRUE(store.topicAndReplies.isEmpty());
    EXPECT_TRUE(store.theNewReplies.isEmpty());
}

TEST_F(Store, ADamagedFileIsMovedAsideAndAFailedWriteIsLogged) {
    const LogCapture log;
    ASSERT_TRUE(platform::writeFile(root() + "fb_content.plist", "garbage"));
    say("fresh");
    EXPECT_EQ(platform::readFile(root() + "fb_content.plist.damaged"), QByteArray("garbage"));

    const FullDisk full;
    client().setTopicAndReplies({});
    EXPECT_TRUE(log.contains("could not be saved"));
    EXPECT_THAT(savedTexts(), ElementsAre("fresh"));
}

TEST_F(Store, TheOldestListIsCarriedForward) {
    UserDefaults::standard().set(
        "FeedbackTopicAndReplies",
        QVariantList{QVariantMap{{"content", "a"}, {"timestamp", 7}, {"feedback_id", "FB9"}},
                     QVariantMap{{"content", "b"},
                                 {"datetime", "2014-03-04 05:06:47"},
                                 {"contact", QVariantMap{{"qq", 1}}}}});
    const Records records = client().topicAndReplies();
    EXPECT_THAT(savedTexts(), ElementsAre("a", "b"));
    EXPECT_EQ(records.value(0)["created_at"], 7);
    EXPECT_EQ(records.value(1)["created_at"],
              QDateTime(QDate(2014, 3, 4), QTime(5, 6, 47)).toMSecsSinceEpoch());
    EXPECT_EQ(client().getUserInfo()["contact"].toMap()["qq"], "1");
    EXPECT_FALSE(UserDefaults::standard().contains("FeedbackTopicAndReplies"));
    EXPECT_EQ(readStored("fb_base.plist")["feedback_id"], "FB9");
    EXPECT_EQ(store().feedbackId, "FB[K_" + FeedbackUtil::deviceIDString() + ']');
}

TEST_F(Store, AnOldListStaysUntilItIsSavedButCannotReplaceLaterMessages) {
    UserDefaults::standard().set("FeedbackTopicAndReplies", QVariantList{message("1", "old")});
    settle();
    {
        const LogCapture log;
        const FullDisk full;
        client();
    }
    EXPECT_TRUE(UserDefaults::standard().contains("FeedbackTopicAndReplies"));

    say("new");
    ConversationStore nextStart;
    upgradeOldData(nextStart);
    EXPECT_THAT(savedTexts(), ElementsAre("old", "new"));
}

TEST_F(Store, TheOldArchiveIsAppendedWithItsRecordings) {
    ASSERT_TRUE(platform::writeFile(homePath("old/R2.wav"), "sound"));
    ASSERT_TRUE(platform::writePropertyList(
        root() + "fb_content.plist",
        QVariantMap{{"topicAndReplies", QVariantList{message("1", "kept")}}}));
    const QVariantMap voice{{"content", "spoken"}, {"audio", homePath("old/R2.wav")}};
    const platform::ArchivedObject old{
        {"Feedback"},
        {{"topicAndReplies", QVariantList{voice}}, {"uid", "U7"}, {"feedback_id", "C7"}}};
    UserDefaults::standard().set("RUdorFeedbackObject",
                                 platform::archive(QVariant::fromValue(old)).value());
    client();
    EXPECT_THAT(savedTexts(), ElementsAre("kept", "spoken"));
    EXPECT_EQ(readStored("fb_base.plist"), (QVariantMap{{"uid", "U7"}, {"feedback_id", "C7"}}));
    EXPECT_EQ(platform::readFile(root() + "reported_media/wav/R2.wav"), QByteArray("sound"));
    EXPECT_FALSE(UserDefaults::standard().contains("RUdorFeedbackObject"));
}

TEST_F(Store, KeywordsGiveEachTagOnce) {
    client().tagsMapping = {{"speed", {"slow", "lag"}}, {"crash", {"quit"}}};
    client().makeTagsMap();
    EXPECT_THAT(client().extractTags("SLOW, quit, lag, slow", client().tagsValues().join('|')),
                ElementsAre("crash", "speed"));
}

TEST(Util, ConvertsTextsQueriesAndImages) {
    using U = FeedbackUtil;
    EXPECT_EQ(U::getAsQueryParams({{"a b", "x&y"}, {"n", 1700000000000LL}}),
              "a%20b=x%26y&n=1700000000000");
    EXPECT_EQ(U::URLQueryParameters(platform::RawUrl("x://h?a=1&b&c=2=3&d=%zz")),
              (QMap<QString, QString>{{"a", "1"}, {"c", "2"}}));
    EXPECT_EQ(U::rdStringEncode("abc"), "bcd");
    EXPECT_EQ(U::rdStringDecode(QString(QChar(0))), QString(QChar(0xffff)));
    EXPECT_EQ(U::JSONValue("\"bare\""), QVariant("bare"));
    EXPECT_EQ(U::JSONValue("1,2"), std::nullopt);

    QImage sideways(2, 1, QImage::Format_RGB32);
    sideways.setPixelColor(0, 0, Qt::red);
    sideways.setPixelColor(1, 0, Qt::blue);
    const QImage upright = U::fixOrientation(sideways, QImageIOHandler::TransformationRotate270);
    ASSERT_EQ(upright.size(), QSize(1, 2));
    EXPECT_EQ(upright.pixelColor(0, 0), Qt::blue);
}

} // namespace
} // namespace feedback
