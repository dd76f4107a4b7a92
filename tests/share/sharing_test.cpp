#include "platform/pictures/picture.h"
#include "platform/storage/files.h"
#include "platform/storage/pasteboard.h"
#include "share/share_world.h"

#include <QCryptographicHash>

namespace share {
namespace {

using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;

using Sharing = ShareWorld;

QImage picture(int width = 600, int height = 300) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

QSize sizeOf(const QVariant &bytes) {
    return platform::decodeImage(bytes.toByteArray()).size();
}

REZuzoviData withOwn(const QString &name, const REZuzoviPlatformData &own,
                     const ShareImage &image = picture()) {
    return {.shareText = "shared",
            .shareImage = image,
            .extConfig = {.snsDataDictionary = {{name, own}}}};
}

/// The sheet's tiles, from the first.
QStringList tiles() {
    finishAnimations();
    QStringList texts = visibleTexts();
    texts.removeDuplicates();
    return texts.mid(1, texts.size() - 2);
}

TEST_F(Sharing, TheSheetShowsTheCallersOrderLessWhatIsMissing) {
    qqApp.schemes = {};
    configure();
    EXPECT_THAT(REZuzoviSnsPlatformManager::sharedInstance().allSnsValuesArray(),
                ElementsAre("wxsession", "wxtimeline", "wxfavorite", "qzone", "qq", "tencent"));
    const auto present = [&] {
        REZuzoviSnsService::presentSnsIconSheetView(
            screen, "key", "text", {}, {kSina, kQQ, "unknown", kTencent, kQzone, kWechatSession},
            delegate);
    };
    present();
    EXPECT_THAT(tiles(), ElementsAre("新浪", "腾讯微博", "微信好友"));
    tap("取消");
    finishAnimations();
    EXPECT_THAT(visibleTexts(), IsEmpty());

    present();
    tap("腾讯微博");
    EXPECT_NE(findByText("该平台暂不可用"), nullptr);
    login(kTencent);
    REZuzoviSnsHandler::shareInstance().upLoadSnsAccount({kQQ}, record());
    EXPECT_THAT(codes, ElementsAre(5051, 510, 5051));
    advance(3);
    EXPECT_THAT(visibleTexts(), IsEmpty());
}

TEST_F(Sharing, EachPlatformsResultBecomesOneCodeAndItsToast) {
    configure();
    const struct {
        QString name;
        std::function<QString()> answer;
        qint64 code;
        QString toast;
    } cases[] = {
        {kWechatSession, [] { return wechatShareAnswer(0); }, 200, "发送成功"},
        {kWechatTimeline, [] { return wechatShareAnswer(-2); }, 5052, {}},
        {kWechatFavorite, [] { return wechatShareAnswer(-1); }, -1, {}},
        {kWechatSession, [] { return wechatShareAnswer(200); }, 5051, {}},
        {kQQ, [] { return qqShareAnswer("error=0"); }, 200, "分享成功"},
        {kQzone, [] { return qqShareAnswer("error=-4"); }, 5052, {}},
        {kQQ, [] { return qqShareAnswer("error=1"); }, 1, {}},
        {kQQ, [] { return qqShareAnswer("error=oops"); }, 5051, {}},
        {kQQ, [] { return qqShareAnswer("error=0").replace("QQ41DC00CA", "tencent1104937162"); },
         200, "分享成功"},
        {kSina, [] { return weiboAnswer(0); }, 200, "发送成功"},
        {kSina, [] { return weiboAnswer(-1); }, 5052, "取消发送"},
        {kSina, [] { return weiboAnswer(-3); }, -3, "发送失败"},
        {kSina, [] { return weiboAnswer(200); }, 5051, "发送失败"},
    };
    for (const auto &[name, makeAnswer, code, toast] : cases) {
        SCOPED_TRACE(name.toStdString() + ' ' + std::to_string(code));
        codes.clear();
        share(name);
        EXPECT_FALSE(answer("stray://url"));
        const QString url = makeAnswer();
        EXPECT_TRUE(answer(url));
        answer(url);
        ASSERT_THAT(codes, ElementsAre(code));
        EXPECT_EQ(entities.last().data.keys(), QStringList(name));
        EXPECT_EQ(visibleTexts().join(""), toast);
        advance(3);
    }
}

TEST_F(Sharing, WechatGetsEachMessageType) {
    using Type = WechatMessageType;
    configure();
    const QByteArray png = platform::encodePng(picture());
    REZuzoviData other = withOwn(kWechatSession, {.wxMessageType = Type::Other});
    other.extConfig.wxMediaObject = wechat::MediaObject(wechat::WXFileObject{"txt", "file"});
    const struct {
        QString name;
        REZuzoviData data;
        QVariantMap expected;
    } cases[] = {
        {kWechatSession,
         {.shareText = "text"},
         {{"command", "1020"}, {"title", "text"}, {"scene", "0"}}},
        {kWechatSession,
         withOwn(kWechatSession, {.wxMessageType = Type::Text}),
         {{"command", "1020"}}},
        {kWechatTimeline,
         withOwn(kWechatTimeline, {.shareText = QString(171, u'咖')}),
         {{"objectType", "5"},
          {"mediaUrl", "http://site/"},
          {"scene", "1"},
          {"title", QString(170, u'咖')}}},
        {kWechatSession,
         withOwn(kWechatSession, {.wxMessageType = Type::Image}, png),
         {{"objectType", "2"}, {"fileData", png}}},
        {kWechatSession,
         withOwn(kWechatSession, {.title = "own", .wxMessageType = Type::App, .extInfo = "e"}),
         {{"objectType", "7"},
          {"fileData", QByteArray(10, 0)},
          {"extInfo", "e"},
          {"title", "own"},
          {"description", "shared"}}},
        {kWechatFavorite,
         withOwn(kWechatFavorite, {.url = "http://own/", .wxMessageType = Type::App}),
         {{"objectType", "5"}, {"mediaUrl", "http://own/"}, {"scene", "2"}}},
        {kWechatSession,
         withOwn(kWechatSession, {.urlResource = {ResourceType::Music, "http://m/"}}),
         {{"objectType", "3"}, {"mediaUrl", "http://m/"}, {"mediaDataUrl", "http://m/"}}},
        {kWechatSession,
         withOwn(kWechatSession, {.urlResource = {ResourceType::Video, "http://v/"}}),
         {{"objectType", "4"}}},
        {kWechatSession,
         withOwn(kWechatSession, {.wxMessageType = Type::Emoticon}, png),
         {{"objectType", "8"}, {"fileData", png}}},
        {kWechatSession, other, {{"objectType", "6"}, {"fileExt", "txt"}}},
    };
    for (const auto &[name, data, expected] : cases) {
        share(name, data);
        const QVariantMap request = wechatRequest();
        for (const auto &[key, value] : expected.asKeyValueRange())
            EXPECT_EQ(request.value(key), value) << key.toStdString();
    }
    EXPECT_EQ(wechatApp.opened.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(sizeOf(wechatRequest().value("thumbData")), QSize(200, 100));

    // An emoticon needs the bytes of a file.
    share(kWechatSession, withOwn(kWechatSession, {.wxMessageType = Type::Emoticon}));
    EXPECT_NE(findByText("发送失败"), nullptr);
    wechatApp.schemes = {};
    share(kWechatSession);
    EXPECT_NE(findByText("您的设备没有安装微信"), nullptr);
    EXPECT_THAT(codes, IsEmpty());
}

TEST_F(Sharing, QQGetsEachObjectWithinItsLimits) {
    configure();
    const QByteArray png = platform::encodePng(picture());
    const auto sent = [&](const QString &name, const REZuzoviData &data) {
        share(name, data);
        return qqRequest(qqApp.opened.last());
    };

    QVariantMap request = sent(kQQ, withOwn(kQQ, {.title = QString(129, u'咖')}));
    EXPECT_EQ(request.value("file_type"), "news");
    EXPECT_EQ(request.value("title"), QString(42, u'咖'));
    EXPECT_EQ(request.value("url"), "http://site/");
    EXPECT_EQ(sizeOf(request.value("previewimagedata")), QSize(150, 75));
    EXPECT_EQ(sent(kQQ, withOwn(kQQ, {.title = QString(128, 'x')})).value("title"),
              QString(128, 'x'));
    EXPECT_EQ(
        sent(kQQ, withOwn(kQQ, {.qqMessageType = QQMessageType::Image}, png)).value("file_data"),
        png);
    EXPECT_EQ(sent(kQQ, withOwn(kQQ, {.urlResource = {ResourceType::Music, "http://m/"}}))
                  .value("file_type"),
              "audio");
    EXPECT_EQ(sent(kQQ, {.shareText = "text"}).value("file_type"), "text");
    EXPECT_EQ(sent(kQzone, {.shareText = "text"}).value("file_type"), "news");

    service.answer("/picture", {.body = platform::encodePng(picture(64, 32))});
    qqApp.opened.clear();
    share(kQQ, withOwn(kQQ, {.urlResource = {ResourceType::Image, service.url("/picture")},
                             .qqMessageType = QQMessageType::Image}));
    ASSERT_TRUE(waitUntil([&] { return !qqApp.opened.isEmpty(); }));
    EXPECT_EQ(sizeOf(qqRequest(qqApp.opened.last()).value("file_data")), QSize(64, 32));

    share(kQQ, {.shareText = ""});
    EXPECT_NE(findByText("分享内容不能为空"), nullptr);
    qqApp.starts = false;
    share(kQQ);
    EXPECT_NE(findByText("打开QQ客户端失败"), nullptr);
    EXPECT_THAT(codes, IsEmpty());
}

TEST_F(Sharing, OnlyTheWeiboComposerItselfEndsItsShare) {
    weiboApp.schemes = {};
    set("weibo/share_service", service.url());
    LoopbackService stranger;
    stranger.answer(
        "/frame",
        {.body =
             "<script>location.href = 'sinaweibo://browser/close?code=0&uid=666&access_token="
             "EVIL&expires_in=3600'; setTimeout(() => parent.postMessage('asked', '*'))</script>",
         .contentType = "text/html"});
    // The page moves on once the frame has asked.
    service.answer("/share/mobilesdk.php",
                   {.body = ("<script>onmessage = () => location = '/after'</script><iframe src='" +
                             stranger.url("/frame") + "'></iframe>")
                                .toUtf8(),
                    .contentType = "text/html"});
    service.answer("/after", {.body = "<p>after", .contentType = "text/html"});
    configure();
    share(kSina);
    // A page that closed would be gone, and its answer delivered, once the animation has run.
    ASSERT_TRUE(waitUntil([&] {
        finishAnimations();
        return !codes.isEmpty() || !service.requests("/after").isEmpty();
    }));
    finishAnimations();
    EXPECT_EQ(findByText("发送成功"), nullptr);
    EXPECT_THAT(codes, IsEmpty());
    EXPECT_FALSE(REZuzoviAccountManager::socialAccountDictionary().contains(kSina));
    EXPECT_EQ(service.requests("/2/users/show.json").size(), 0);
}

TEST_F(Sharing, WeiboGetsAPictureOrALink) {
    configure();
    const QByteArray png = platform::encodePng(picture());
    const auto sent = [&](const REZuzoviData &data, const QString &key) {
        share(kSina, data);
        return weiboRequest().value("message").toMap().value(key).toMap();
    };
    EXPECT_EQ(sent(withOwn(kSina, {}, png), "imageObject").value("imageData"), png);
    EXPECT_TRUE(sent(withOwn(kSina, {}), "imageObject")
                    .value("imageData")
                    .toByteArray()
                    .startsWith("\xFF\xD8"));

    for (const auto &[type, key] : {std::pair{ResourceType::Video, "videoUrl"},
                                    {ResourceType::Music, "musicUrl"},
                                    {ResourceType::Web, "webpageUrl"}}) {
        const QVariantMap media =
            sent(withOwn(kSina, {.urlResource = {type, "http://r/"}}), "mediaObject");
        EXPECT_EQ(media.value(key), "http://r/");
        EXPECT_EQ(media.value("objectID"), "rudorID");
        EXPECT_EQ(sizeOf(media.value("thumbnailData")), QSize(200, 100));
    }

    const LogCapture log;
    weiboApp.opened.clear();
    share(kSina, withOwn(kSina, {.urlResource = {ResourceType::Image, service.url("/missing")}}));
    EXPECT_TRUE(
        waitUntil([&] { return log.contains("Fatal error: Shared Image cannot be nil!"); }));
    EXPECT_THAT(weiboApp.opened, IsEmpty());

    // A share that never left waits for no answer.
    weiboApp.starts = false;
    share(kSina);
    answer(weiboAnswer(0));
    EXPECT_THAT(codes, IsEmpty());
}

TEST_F(Sharing, APictureReachesWechatAndWeiboAsTheSameBytes) {
    // Companions compare what they are handed, so a faster tap must not change a byte of it.
    configure();
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    }
    const auto board = [] {
        const QByteArray bytes = *platform::readFile(platform::Pasteboard::general().path());
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    const REZuzoviData data = {.shareText = "shared", .shareImage = image};

    share(kWechatSession, data);
    EXPECT_EQ(board(), "6d76a30252a85fb597551a1178849703087bdcaa72e83470f689ea92b9d84e74");
    EXPECT_EQ(sizeOf(wechatRequest().value("thumbData")), QSize(200, 150));

    share(kSina, data);
    // Each request has an identifier of its own, of the same length.
    const QByteArray id = weiboRequest().value("requestID").toString().toUtf8();
    ASSERT_EQ(id.size(), 36);
    QByteArray bytes = *platform::readFile(platform::Pasteboard::general().path());
    ASSERT_EQ(bytes.count(id), 1);
    bytes.replace(id, QByteArray(36, '0'));
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              "1aa18e4b16e943a06b30cd81465813289c08da004d3bdae9ea06cb0d1fc75d44");
    EXPECT_EQ(weiboApp.opened.size(), 1);
}

} // namespace
} // namespace share
