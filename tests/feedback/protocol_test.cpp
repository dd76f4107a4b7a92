#include "feedback/feedback_service.h"
#include "feedback/model/form_body.h"
#include "feedback/model/media_files.h"
#include "platform/application/lifecycle.h"
#include "platform/data/json.h"
#include "platform/notifications.h"

#include <thread>

namespace feedback {
namespace {

using namespace support;
using testing::ElementsAre;
using Protocol = FeedbackService;

TEST_F(Protocol, TheFirstMessageGetsAUserIdAndOpensTheConversation) {
    EXPECT_EQ(fetch(), feedbackError("RUdorFeedback", 1000, "no feedback id found, ignored"));
    EXPECT_TRUE(service.requests().isEmpty());

    client().setRemarkInfo({{"plan", "free"}});
    const auto error = await([](auto done) {
        client().post(QVariantMap{{"content", "你好"}}, done);
        EXPECT_THAT(savedTexts(), ElementsAre("你好!"));
    });
    EXPECT_EQ(error, std::nullopt);
    const auto query = service.requests(kGetUid).value(0).query;
    EXPECT_EQ(query["resolution"], "1334 x 750");
    EXPECT_EQ(query["oid"].size(), 40);
    EXPECT_FALSE(query.contains("uid"));

    EXPECT_EQ(service.requests(kNew).value(0).headers.value("Content-Type"),
              "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
    const auto first = posted(kNew);
    const QMap<QByteArray, QByteArray> expected{{"appkey", "K"},
                                                {"uid", "U1"},
                                                {"os", "iOS"},
                                                {"sdk_type", "iphone"},
                                                {"sdk_version", "2.3.4"},
                                                {"protocol_version", "2.0"},
                                                {"content", "你好"},
                                                {"type", "user_reply"},
                                                {"is_failed", "0"},
                                                {"os_version", "9.3"},
                                                {"access", "WiFi"},
                                                {"created_at", "1700000000000"}};
    for (const auto &[name, value] : expected.asKeyValueRange())
        EXPECT_EQ(first[name], value) << name.data();
    EXPECT_TRUE(first["reply_id"].startsWith('C'));
    EXPECT_EQ(first["feedback_id"], first["reply_id"]);
    EXPECT_EQ(first["device_uuid"], readStored("fb_base.plist")["uuid"].toByteArray());
    EXPECT_EQ(platform::parseJson(first["remark"]), QVariant(QVariantMap{{"plan", "free"}}));
    EXPECT_EQ(client().topicAndReplies().at(0)["created_at"], kNow + 500);

    EXPECT_EQ(say("again"), std::nullopt);
    const auto second = posted(kReply);
    EXPECT_EQ(second["feedback_id"], "C1");
    EXPECT_TRUE(second["reply_id"].startsWith('R'));
    EXPECT_FALSE(second.contains("os_version"));
    EXPECT_EQ(service.requests(kGetUid).size(), 1);
}

TEST_F(Protocol, AUserIdIsAskedForAgainOnRequestOnceForAllWhoAskTogether) {
    EXPECT_EQ(say("hi"), std::nullopt);
    answer(kGetUid, R"({"status":200,"data":{"uid":"U2"}})");
    EXPECT_EQ(await([](auto done) { store().checkUidOnThread(done); }), std::nullopt);
    ASSERT_EQ(service.requests(kGetUid).size(), 1);

    std::optional<MaybeError> first;
    store().fetchUidFromServerOnThread([&](const MaybeError &error) { first = error; });
    EXPECT_EQ(await([](auto done) { store().fetchUidFromServerOnThread(done); }), std::nullopt);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, std::nullopt);
    EXPECT_EQ(service.requests(kGetUid).size(), 2);
    EXPECT_EQ(store().uid, "U2");
}

TEST_F(Protocol, AWorkerWaitsForItsRequestWhichTheMainThreadMayNotSend) {
    answer("/raw", "bytes back");
    std::optional<platform::Result<QByteArray>> onMain;
    store().synchronousRequestData(service.url("/raw"), "PUT", "sent",
                                   [&](const auto &answer) { onMain = answer; });
    ASSERT_TRUE(onMain.has_value());
    EXPECT_FALSE(onMain->has_value());

    std::optional<platform::Result<QByteArray>> answered;
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        store().synchronousRequestData(service.url("/raw"), "PUT", "sent",
                                       [&](const auto &answer) { answered = answer; });
        returned = true;
    });
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }));
    worker.join();
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->value_or(""), "bytes back");
    ASSERT_EQ(service.requests("/raw").size(), 1);
    EXPECT_EQ(service.requests("/raw")[0].method, "PUT");
    EXPECT_EQ(service.requests("/raw")[0].body, "sent");
}

TEST_F(Protocol, MessagesSentInARushShareOneConversationAndEachGetsItsOwnOutcome) {
    service.handle(kReply, [this](const auto &request) {
        if (request.body.contains("refused"))
            return Reply{.body = R"({"status":500})"};
        const QByteArray echo = posted(kReply)["reply_id"];
        return Reply{.body = R"({"status":200,"data":{"created_at":9,"feedback_id":")" + echo +
                             R"("}})"};
    });
    client().post(QVariantMap{{"content", "first"}});
    client().post(QVariantMap{{"content", "refused"}});
    EXPECT_EQ(say("third"), std::nullopt);

    EXPECT_EQ(service.requests(kNew).size(), 1);
    EXPECT_EQ(posted(kReply)["feedback_id"], "C1");
    EXPECT_FALSE(posted(kReply).contains("resolution"));
    EXPECT_EQ(store().feedbackId, "C1");
    EXPECT_THAT(savedTexts(), ElementsAre("refused!", "first", "third"));
}

TEST_F(Protocol, AFailedPostIsReportedAndStaysMarkedUntilItIsSentAgain) {
    const auto noData = feedbackError("RUdorFeedback", 1000, "response Data is nil");
    const auto noUid = feedbackError("Feedback", 100001, "Network error, uid is nil");
    const std::tuple<QString, QByteArray, platform::Error> cases[] = {
        {kGetUid, "<html>", noUid},
        {kGetUid, R"({"status":200,"data":[]})", noUid},
        {kGetUid, R"({"status":403,"error_msg":""})",
         feedbackError("Feedback", 403, "emtpy data.")},
        {kNew, "", noData},
        {kNew, "[200]", noData},
        {kNew, R"({"status":500})", {"RUdorFeedback", 500, {{"status", 500}}}}};
    for (const auto &[path, body, error] : cases) {
        answer(kGetUid, R"({"status":"200","data":{"uid":"U1"}})");
        answer(path, body);
        EXPECT_EQ(say("m"), error) << body.data();
    }
    EXPECT_EQ(savedTexts(), QStringList(6, "m!"));

    const Record failed = client().topicAndReplies().first();
    advance(60);
    service.answer(kNew, {.status = 500, .body = R"({"status":200})"});
    EXPECT_EQ(post(failed), std::nullopt);
    EXPECT_EQ(posted(kNew)["reply_id"], failed["reply_id"].toByteArray());
    EXPECT_EQ(posted(kNew)["created_at"], "1700000000000");
    EXPECT_EQ(posted(kNew)["is_failed"], "1");
    EXPECT_EQ(savedTexts(), QStringList(5, "m!") << "m");
}

TEST_F(Protocol, UntilItsAnswerComesAMessageIsFailedOnTheDiskOnly) {
    service.answer(
        kNew, {.body = R"({"status":200,"data":{"feedback_id":"C1"}})", .fault = Fault::Stall});
    client().post(QVariantMap{{"content", "a"}});
    client().post(QVariantMap{{"content", "b"}});
    ASSERT_TRUE(service.waitForRequests(1, kNew));
    EXPECT_THAT(savedTexts(), ElementsAre("a!", "b!"));
    for (const Record &record : client().topicAndReplies())
        EXPECT_EQ(record["is_failed"], false);

    service.release();
    EXPECT_TRUE(waitUntil([] { return savedTexts() == QStringList{"a", "b"}; }));
    EXPECT_EQ(service.requests(kReply).size(), 1);
}

TEST_F(Protocol, WhatASlowServiceHasNotAnsweredAtQuitIsMarkedFailed) {
    service.answer(kNew, {.fault = Fault::Stall});
    client().post(QVariantMap{{"content", "a"}});
    client().post(QVariantMap{{"content", "b"}});
    ASSERT_TRUE(service.waitForRequests(1, kNew));
    platform::terminateApplication();
    EXPECT_THAT(savedTexts(), ElementsAre("a!", "b!"));
}

TEST_F(Protocol, UnusablePayloadsAndAMissingKeyAreRefused) {
    EXPECT_EQ(post(std::nullopt).value().code, 20001);
    EXPECT_EQ(post(QVariantMap{{"media_image", "text"}}).value().code, 20002);
    EXPECT_EQ(say("").value().code, 20003);
    EXPECT_EQ(await([](auto done) { client().updateUserInfo(std::nullopt, done); }).value().code,
              30001);
    EXPECT_TRUE(client().topicAndReplies().isEmpty());

    Feedback &keyless = client();
    keyless.setUid("U1");
    keyless.setFeedbackId("C1");
    store().appKey.clear();
    EXPECT_EQ(Feedback::FAQWebUrl(), std::nullopt);
    EXPECT_EQ(await([&](auto done) { keyless.get(done); }),
              feedbackError("RUdorFeedback", -1, "app key is nil"));
    EXPECT_EQ(await([&](auto done) {
                  keyless.post(QVariantMap{{"content", "x"}}, done);
              }),
              feedbackError("RUdorFeedback", 1000, "app key is nil."));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(client().topicAndReplies().value(0)["is_failed"], true);
    EXPECT_THAT(savedTexts(), ElementsAre("x!"));
}

TEST_F(Protocol, OnlyNewRepliesOfTheDevelopersAreMergedInOrderOfTime) {
    say("question");
    answerReplies(
        R"({"type":"dev_reply","reply_id":"D2","content":"late","created_at":1700000009000,
                      "parent":"p","updated_at":1,"extra":[1,null,"\u0000\ud800"],"nothing":null,"deep":)" +
        QByteArray(300, '[') + QByteArray(300, ']') + R"(},
                     {"type":"dev_reply","reply_id":"D2","content":"repeat"},
                     {"type":"dev_reply","content":"no id"}, 7,
                     {"type":"user_reply","reply_id":"R9","content":"mine"},
                     {"type":"dev_reply","reply_id":"D1","content":"early","created_at":5})");
    advance(20);
    EXPECT_EQ(fetch(), std::nullopt);
    EXPECT_EQ(service.requests(kShow).last().query["feedback_id"], "C1");
    EXPECT_EQ(service.requests(kShow).last().query["updated_at"], "1700000000500");
    EXPECT_THAT(savedTexts(), ElementsAre("early", "question", "late"));
    ASSERT_EQ(client().theNewReplies().size(), 2);
    EXPECT_THAT(
        client().theNewReplies().first().keys(),
        ElementsAre("content", "created_at", "deep", "extra", "is_failed", "reply_id", "type"));

    for (int i = 0; i < 2; ++i) {
        advance(20);
        EXPECT_EQ(fetch(), std::nullopt);
        EXPECT_EQ(service.requests(kShow).last().query["updated_at"], "1700000020000");
        EXPECT_TRUE(readStored("fb_content.plist")["theNewReplies"].toList().isEmpty());
    }
    answer(kShow, "nonsense");
    EXPECT_EQ(fetch().value().code, 1000);
    EXPECT_EQ(savedTexts().size(), 3);
}

TEST_F(Protocol, AResultGoesToTheCompletionOrTheDelegateAndTheNotificationSwitchSticks) {
    struct Listener : QObject, FeedbackDataDelegate {
        void getFinishedWithError(const MaybeError &) override { events += 'g'; }
        void postFinishedWithError(const MaybeError &) override { events += 'p'; }
        QString events;
    } listener;
    client().delegate = &listener;
    platform::observe(kCheckFinishedNotification, &listener, [&](const auto &notification) {
        EXPECT_EQ(notification.sender, &client());
        listener.events += 'N';
    });
    const auto eventsOf = [&](const std::function<void()> &action) {
        action();
        settle();
        return std::exchange(listener.events, {});
    };
    EXPECT_EQ(eventsOf([] { fetch(); }), "N");
    EXPECT_EQ(eventsOf([] { client().get(); }), "g");
    EXPECT_EQ(eventsOf([] { client().reloadData(); }), "g");
    EXPECT_EQ(eventsOf([] { Feedback::checkWithAppkey("K"); }), "gN");
    EXPECT_EQ(eventsOf([] { client().reloadData(); }), "gN");
    EXPECT_EQ(eventsOf([] { client().post(std::nullopt); }), "p");
    EXPECT_EQ(eventsOf([] { say("x"); }), "");
}

TEST_F(Protocol, ContactsAreStoredAsTextsAndSentAsGiven) {
    EXPECT_EQ(client().getUserInfo()["contact"].toMap().size(), 4);
    const QVariantMap information{{"contact", QVariantMap{{"qq", 12345}}}};
    const auto update = [&] {
        return await([&](auto done) { client().updateUserInfo(information, done); });
    };
    EXPECT_EQ(update(), std::nullopt);
    EXPECT_EQ(posted(kUpdate)["uid"], "U1");
    EXPECT_EQ(platform::parseJson(posted(kUpdate)["userinfo"]), QVariant(information));
    const QVariant saved = readStored("fb_base.plist")["userInfo"].toMap()["contact"].toMap()["qq"];
    EXPECT_EQ(saved.typeId(), QMetaType::QString);
    EXPECT_EQ(client().getUserInfo()["is_failed"], false);

    answer(kUpdate, R"({"status":400,"error_msg":"bad"})");
    EXPECT_EQ(update(), feedbackError("Feedback", 400, "bad"));
    EXPECT_EQ(client().getUserInfo()["is_failed"], true);
}

TEST_F(Protocol, TheBodyIsExactAndNamesFromTheServiceReachNoOtherFile) {
    ASSERT_TRUE(platform::writeFile(root() + "reported_media/P", "JPEG"));
    EXPECT_EQ(parseDictionaryData({{"a", 12}, {"list", QVariantList{1}}, {"pic_id", "P"}}, "B"),
              "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n12"
              "\r\n--B\r\nContent-Disposition: form-data; name=\"list\"\r\n\r\n"
              "\r\n--B\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"temp.jpeg\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\nJPEG\r\n--B--\r\n");

    const QString secret = root() + "secret";
    ASSERT_TRUE(platform::writeFile(secret, QByteArray(5000, 's')));
    const LogCapture log;
    const QByteArray body = parseDictionaryData(
        {{"type", "dev_reply"}, {"audio", secret}, {"pic_id", "../secret"}}, "B");
    EXPECT_FALSE(body.contains("filename"));
    EXPECT_EQ(FeedbackRecorder::audioPathForName("../../x"), "");
}

TEST_F(Protocol, APictureIsShrunkButNeverEnlargedItsThumbnailIsFiftyHighAndItsTextIsDropped) {
    set("device/screen", "320x568");
    const std::tuple<QSize, QSize, QSize> cases[] = {{{1600, 1200}, {757, 568}, {67, 50}},
                                                     {{2000, 100}, {2000, 100}, {1000, 50}},
                                                     {{40, 30}, {40, 30}, {67, 50}}};
    client().setFeedbackId("C1");
    for (const auto &[given, stored, thumb] : cases) {
        EXPECT_EQ(post(QVariantMap{{"media_image", photo(given.width(), given.height())},
                                   {"content", "dropped"}}),
                  std::nullopt);
        const QString name = client().topicAndReplies().last()["pic_id"].toString();
        EXPECT_EQ(posted(kReply)["reply_id"], 'R' + name.toUtf8());
        EXPECT_FALSE(posted(kReply).contains("content"));
        EXPECT_EQ(QImage::fromData(posted(kReply)["pic"], "JPEG").size(), stored);
        EXPECT_EQ(QImage(root() + "reported_media/thumb" + name, "PNG").size(), thumb);
    }
}

} // namespace
} // namespace feedback
