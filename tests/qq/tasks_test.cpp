#include "qq_world.h"

#include "qq/share/qq_share_client.h"
#include "qq/share/tasks.h"
#include "qq/share/upload.h"

namespace qq {
namespace {

class Tasks : public QQWorld {
protected:
    Tasks() { makeSession(); }

    QQApiSendResult shareWithPreviewAt(const QString &path) {
        return QQShareClient::sendReq(SendMessageToQQReq(QQApiNewsObject::objectWithURL(
            RawUrl("http://a/"), path, {}, RawUrl(server.url(path)))));
    }

    bool awaitShares(qsizetype count) {
        return waitUntil([&] { return qqApp.opened.size() >= count; });
    }

    QVariant sharedPreview() {
        return dictionaryOn(Pasteboard::general(), "com.tencent.mqq.api.apiLargeData")
            .value("previewimagedata");
    }
};

TEST_F(Tasks, AShareGoesOutWithItsPreviewIfThatIsAPictureThatFits) {
    const QByteArray picture = png({4, 4});
    const std::pair<QByteArray, QVariant> cases[] = {
        {picture, picture}, {R"({"error":1})", {}}, {picture + QByteArray(1 << 20, 0), {}}};
    for (const auto &c : cases) {
        server.answer("/preview", {.body = c.first});
        qqApp.opened.clear();
        EXPECT_EQ(shareWithPreviewAt("/preview"), QQApiSendResult::SendingInBackground);
        ASSERT_TRUE(awaitShares(1));
        support::advance(6);
        EXPECT_EQ(qqApp.opened.size(), 1);
        EXPECT_EQ(sharedPreview(), c.second) << &c - cases;
    }
}

TEST_F(Tasks, AStalledPreviewGetsFiveSecondsWhileTheNextShareWaitsItsTurn) {
    server.answer("/a", {.body = png({4, 4}), .fault = support::LoopbackService::Fault::Stall});
    shareWithPreviewAt("/a");
    shareWithPreviewAt("/b");
    awaitRequest("/a");
    support::advance(4.9);
    EXPECT_TRUE(qqApp.opened.isEmpty());

    support::advance(0.2);
    server.release();
    ASSERT_TRUE(awaitShares(2));
    EXPECT_EQ(rawQuery(qqApp.opened[0])["title"], "L2E=");
    EXPECT_EQ(rawQuery(qqApp.opened[1])["title"], "L2I=");
}

TEST_F(Tasks, OneRunByHandSendsItsShareOnceAndHoldsUpNoOther) {
    server.answer("/a", {.fault = support::LoopbackService::Fault::Stall});
    shareWithPreviewAt("/a");
    shareWithPreviewAt("/b");
    awaitRequest("/a");

    const auto message = std::make_shared<QQApiMessage>(QQApiMessage{
        QQApiNewsObject::objectWithURL(RawUrl("http://a/"), "/c", {}, RawUrl(server.url("/c")))});
    QQApiTaskDownloadURLObjectPreviewData task(message);
    task.resendShareMessage();
    task.onTimeout();
    EXPECT_TRUE(message->isAssociatedWithTask);
    ASSERT_TRUE(awaitShares(1));
    support::settle();
    EXPECT_EQ(qqApp.opened.size(), 1);

    support::advance(5.1);
    server.release();
    ASSERT_TRUE(awaitShares(3));
    EXPECT_EQ(rawQuery(qqApp.opened[0])["title"], "L2M=");
    EXPECT_EQ(rawQuery(qqApp.opened[1])["title"], "L2E=");
    EXPECT_EQ(rawQuery(qqApp.opened[2])["title"], "L2I=");
}

TEST_F(Tasks, AnUploadedPreviewGivesTheShareItsAddress) {
    const QString path = "/qqconnectopen/upload_share_image";
    server.answer(path, {.body = R"({"result":{"url":"a"}})"});
    QQApiTask::postOnMainThread(std::make_unique<QQApiTaskUploadURLObjectPreviewData>(
        std::make_shared<QQApiMessage>(QQApiMessage{
            QQApiNewsObject::objectWithURL(RawUrl("http://a/"), "t", {}, png({400, 200}))})));
    ASSERT_TRUE(awaitShares(1));
    EXPECT_EQ(rawQuery(qqApp.opened[0])["previewimageUrl"], "YQ==");
    const QByteArray body = awaitRequest(path).body;
    EXPECT_EQ(QImage::fromData(body.mid(body.indexOf("\xFF\xD8"))).size(), QSize(140, 140));
}

TEST(Thumbnail, ShowsTheMiddleAndIsNeverEnlarged) {
    QImage wide(400, 200, QImage::Format_RGB32);
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 200; ++y)
            wide.setPixelColor(x, y, x >= 90 && x < 310 ? Qt::green : Qt::red);
    }
    const QImage middle = thumbnail(wide, {140, 140});
    EXPECT_EQ(middle.pixelColor(0, 0), Qt::green);
    EXPECT_EQ(middle.pixelColor(139, 139), Qt::green);
    EXPECT_EQ(thumbnail(wide.copy(0, 0, 100, 80), {140, 140}).size(), QSize(100, 80));
    EXPECT_EQ(thumbnail(wide.copy(0, 0, 300, 80), {140, 140}).size(), QSize(140, 80));
}

TEST_F(Tasks, TheOnlineStateComesByNumber) {
    server.answer("/getonline", {.body = "online[0]=0;online[1]=1;online[2]=x;online[3]=1;"});
    std::optional<Query> states;
    const auto listener = std::make_shared<QQShareClientDelegate>(
        QQShareClientDelegate{.isOnlineResponse = [&](const Query &answer) { states = answer; }});
    QQShareClient::getQQUinOnlineStatues({"10", "11", "12"}, listener);
    ASSERT_TRUE(waitUntil([&] { return states.has_value(); }));
    EXPECT_EQ(states, Query({{"10", "NO"}, {"11", "YES"}}));
    awaitRequest("/getonline", "?Type=1&10:11:12:");
}

class Upload : public QQWorld {
protected:
    QVariantMap post(const QByteArray &bytes) {
        std::optional<QVariantMap> result;
        const auto listener = std::make_shared<QQOpenUploadDelegate>(
            QQOpenUploadDelegate{[&](const QVariantMap &answer) { result = answer; }});
        uploader.uploadDelegate = listener;
        uploader.uploadImageData = bytes;
        uploader.postUploadImage();
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(QVariantMap());
    }

    const QString path = "/cgi-bin/qconn_share/upload_share_image";
    QQOpenUpload &uploader = QQOpenUpload::instance();
};

TEST_F(Upload, SendsAGifAsItIsAndOtherPicturesAsJpeg) {
    server.answer(path, {.body = R"({"retcode":0})"});
    uploader.openId = "O\"\r\n";
    uploader.uploadDict = {{"context", "c"}, {"upload_opts", "opts"}};

    EXPECT_EQ(post("GIF89a \n"),
              QVariantMap({{"context", "c"}, {"data", QVariantMap{{"retcode", 0}}}}));
    const QByteArray body = server.requests(path)[0].body;
    EXPECT_TRUE(body.contains("name=\"upload_opts\"\r\n\r\nopts\r\n"));
    EXPECT_TRUE(body.endsWith("name=\"share_image\"; filename=\"O_1_image.jpg.jpg\"\r\n"
                              "Content-Type: image/jpg\r\n\r\nGIF89a \n\r\n--cC1122iAaB0xlJc--"));
    awaitRequest(kStatisticsPath, "result=0&openid=openid&report_type=24");

    post(png({4, 4}));
    EXPECT_TRUE(server.requests(path)[1].body.contains("\r\n\r\n\xFF\xD8"));
}

TEST_F(Upload, EveryFailureHasItsCode) {
    const auto codes = [&](const QByteArray &bytes) {
        const QVariantMap data = post(bytes)["data"].toMap();
        return data["retcode"].toString() + ' ' + data["httpcode"].toString();
    };
    EXPECT_EQ(codes(""), "-8001 200");
    server.answer(path, {.status = 503});
    EXPECT_EQ(codes("x"), "-8002 503");
    server.answer(path, {.body = "<html>"});
    EXPECT_EQ(codes("x"), "-8003 200");
    uploader.uploadDict = {{"url", support::LoopbackService::deadUrl()}};
    EXPECT_EQ(codes("x"), "-1004 200");
}

TEST_F(Upload, IgnoresOptionsThatAreOutOfRange) {
    for (const auto &[given, used] : {std::pair{"29", 90}, {"30", 30}, {"300", 300}, {"301", 90}}) {
        uploader.uploadDict = {{"timeout", given}};
        EXPECT_EQ(uploader.getTimeoutValue(), used) << given;
    }
    uploader.uploadDict = {{"url", "file%3A///etc"}};
    EXPECT_EQ(uploader.getUploadCGIBaseURL(), server.url(path));

    uploader.uploadImageData = png({8, 8});
    const auto atQuality = [&](const char *quality) {
        uploader.uploadDict = {{"quality", quality}};
        return uploader.compressImage();
    };
    EXPECT_EQ(atQuality("1.5"), atQuality("0.4"));
    EXPECT_EQ(atQuality("0"), atQuality("0.4"));
    EXPECT_NE(atQuality("1"), atQuality("0.4"));
}

TEST_F(Upload, EachStepWorksAlone) {
    for (const auto &[bytes, gif] : {std::pair{"GIF8", true}, {"GIF", false}, {"GIf8", false}})
        EXPECT_EQ(QQOpenUpload::isGif(bytes), gif) << bytes;

    uploader.openId = "O";
    uploader.uploadImageData = "IMG";
    uploader.uploadDict = {{"context", "c"}, {"upload_opts", "u"}};
    const Query fields = uploader.prePareParams();
    EXPECT_EQ(
        restrictedTo({{"appid", ""}, {"openid", ""}, {"accesstoken", ""}, {"upload_opts", ""}},
                     fields),
        (Query{{"appid", ""}, {"openid", "O"}, {"accesstoken", ""}, {"upload_opts", "u"}}));
    EXPECT_EQ(fields.value("sdkv"), "2.9.3");
    EXPECT_EQ(uploader.packPostBody({{"a", "1"}}),
              "--cC1122iAaB0xlJc\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
              "--cC1122iAaB0xlJc\r\nContent-Disposition: form-data; name=\"share_image\"; "
              "filename=\"O_1_image.jpg.jpg\"\r\nContent-Type: image/jpg\r\n\r\nIMG\r\n"
              "--cC1122iAaB0xlJc--");
    EXPECT_EQ(
        uploader.getResultDict(-8002, "m"),
        QVariantMap(
            {{"context", "c"},
             {"data", QVariantMap{{"retcode", "-8002"}, {"msg", "m"}, {"httpcode", "200"}}}}));
    awaitRequest(kStatisticsPath, "result=1&openid=openid&report_type=24");
}

} // namespace
} // namespace qq
