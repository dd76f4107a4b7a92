#include "fixture.h"

#include "platform/storage/files.h"
#include "platform/views/alert.h"
#include "support/companion.h"
#include "weibo/transport/quick_auth.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace weibo {
namespace {

using platform::Pasteboard;
using platform::RawUrl;

class Transport : public ClientTest {
protected:
    Transport() { registerWithAid(); }

    static Pasteboard board(const QString &type, const QString &id) {
        const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5);
        return WeiboClient::pasteboardWithName("weibosdk_" + type + '_' + digest.toHex().toUpper());
    }

    /// Does what the Weibo application does to send `object` under the id "R".
    static void receive(QVariantMap object, const QString &type = "response") {
        object.insert(type + "ID", object.value(type + "ID", "R"));
        ASSERT_TRUE(board(type, "R").setItems(
            {{{"transferObject", *platform::archive(object)}},
             {{"app", *platform::archive(QVariantMap{{"appKey", "KEY"}})}}}));
        EXPECT_TRUE(platform::deliverUrl(RawUrl("wbKEY://" + type + "?sid=1&id=R")));
    }

    static QVariantMap grant(const QString &requestID) {
        return {{"__class", "WBAuthorizeResponse"},
                {"requestID", requestID},
                {"userID", "7"},
                {"accessToken", "T"},
                {"expirationDate", QDateTime::fromSecsSinceEpoch(2e9)}};
    }

    support::Companion weibo{{"sinaweibo", "weibosdk"}};
};

TEST_F(Transport, LogsInThroughNamedPasteboardsAndThroughTheGeneralOne) {
    for (const char *version : {"6.1", "9.3"}) {
        SCOPED_TRACE(version);
        support::set("device/system_version", version);
        const auto request = loginRequest();
        const QString id = *request->requestID;
        request->setUserInfo(QVariantMap{{"mine", "x"}});
        ASSERT_TRUE(WeiboClient::sendRequest(request));
        EXPECT_EQ(weibo.opened.last(), "weibosdk://request?id=" + id + "&sdkversion=003133000");

        QStringList types;
        for (const auto &item : board("request", id).items())
            types += item.keys();
        EXPECT_EQ(types, QStringList({"transferObject", "userInfo", "app", "sdkVersion"}));
        EXPECT_EQ(platform::unarchive(*board("request", id).data("transferObject"))->toMap(),
                  QVariantMap({{"__class", "WBAuthorizeRequest"},
                               {"requestID", id},
                               {"redirectURI", "http://back.invalid:80"},
                               {"scope", "all"}}));

        receive(grant(id));
        const auto response = onlyResponse<WBAuthorizeResponse>();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->accessToken, "T");
        EXPECT_EQ(response->requestUserInfo, QVariantMap({{"mine", "x"}}));
        EXPECT_TRUE(board("request", id).items().isEmpty());
        EXPECT_TRUE(board("response", "R").items().isEmpty());
        EXPECT_TRUE(WeiboClient::requestUserInfoCache().isEmpty());

        receive(grant(id));
        EXPECT_TRUE(responses.isEmpty()) << "a replayed token";
    }
}

TEST_F(Transport, CarriesAShareAndTheLoginThatComesBackWithIt) {
    const auto music = std::make_shared<WBMusicObject>();
    music->objectID = "";
    music->title = "歌";
    music->musicUrl = "u";
    const auto request = WBSendMessageToWeiboRequest::requestWithMessage({"hi", {}, music});
    ASSERT_TRUE(WeiboClient::sendRequest(request));
    const QVariantMap media{
        {"__class", "WBMusicObject"}, {"objectID", ""}, {"title", "歌"}, {"musicUrl", "u"}};
    const QVariantMap message{
        {"__class", "WBMessageObject"}, {"text", "hi"}, {"mediaObject", media}};
    EXPECT_EQ(platform::unarchive(*Pasteboard::general().data("transferObject"))
                  ->toMap()["message"]
                  .toMap(),
              message);
    EXPECT_EQ(
        WBMessageObject::dictionaryWithMessage(*WBMessageObject::messageWithDictionary(message)),
        message);

    receive({{"__class", "WBSendMessageToWeiboResponse"},
             {"requestID", *request->requestID},
             {"authResponse.userID", "7"},
             {"authResponse.accessToken", "T"}});
    const auto response = onlyResponse<WBSendMessageToWeiboResponse>();
    ASSERT_TRUE(response && response->authResponse);
    EXPECT_EQ(response->authResponse->accessToken, "T");
}

TEST_F(Transport, IgnoresWhatIsForgedOrMalformed) {
    const auto request = loginRequest();
    ASSERT_TRUE(WeiboClient::sendRequest(request));
    const QVariantMap changes[] = {{{"requestID", "unknown"}},
                                   {{"responseID", "other"}},
                                   {{"userID", 7}},
                                   {{"__class", "WBAuthorizeRequest"}},
                                   {{"__class", "WBMessageObject"}}};
    for (const QVariantMap &change : changes) {
        QVariantMap object = grant(*request->requestID);
        object.insert(change);
        receive(object);
    }
    const QVariantMap invitation{{"__class", "WBAppRecommendResponse"}, {"responseID", "R"}};
    ASSERT_TRUE(Pasteboard::general().setItems(
        {{{"transferObject", *platform::archive(invitation)}},
         {{"userInfo", *platform::archive(QVariantMap{{"access_token", "T"}})}}}));
    EXPECT_TRUE(platform::deliverUrl(RawUrl("wbKEY://response?id=R")));

    ASSERT_TRUE(Pasteboard::general().setData("transferObject", "bplist00 broken"));
    for (const char *url : {"wbKEY://response?id=R", "wbKEY://response", "wbKEY://x?id=%zz"})
        EXPECT_TRUE(platform::deliverUrl(RawUrl(url)));
    EXPECT_FALSE(platform::deliverUrl(RawUrl("wbOTHER://response?id=R")));
    EXPECT_TRUE(responses.isEmpty());

    receive({{"__class", "WBAuthorizeResponse"}, {"statusCode", "-3"}});
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(responses[0]->statusCode, WBStatusCode::AuthDeny);
}

TEST_F(Transport, LeavesWhatOthersPutOnTheGeneralPasteboard) {
    const auto first = loginRequest();
    first->setUserInfo(QVariantMap{{"secret", "x"}});
    ASSERT_TRUE(WeiboClient::sendRequest(first));
    const auto second = loginRequest();
    second->requestID = "chosen";
    EXPECT_FALSE(second->userInfo());
    second->removeFromPasteboard();
    EXPECT_TRUE(Pasteboard::general().data("userInfo"));
}

/// Counts how often a pasteboard's file is opened and closed again without being written, until
/// something else is put in its place.
class PasteboardReads {
public:
    explicit PasteboardReads(const Pasteboard &board)
        : m_name(QFileInfo(board.path()).fileName().toUtf8()),
          m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Opens come between closes, or the kernel would merge successive closes into one.
        inotify_add_watch(m_inotify, qPrintable(QFileInfo(board.path()).path()),
                          IN_OPEN | IN_CLOSE_NOWRITE | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~PasteboardReads() { close(m_inotify); }
    Q_DISABLE_COPY_MOVE(PasteboardReads)

    int count() {
        alignas(inotify_event) char buffer[4096];
        for (qsizetype length; (length = read(m_inotify, buffer, sizeof buffer)) > 0;) {
            for (qsizetype at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += qsizetype(sizeof(inotify_event)) + event->len;
                if (!event->len || m_name != event->name)
                    continue;
                m_replaced = m_replaced || (event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE));
                m_count += !m_replaced && (event->mask & IN_CLOSE_NOWRITE);
            }
        }
        return m_count;
    }

private:
    const QByteArray m_name;
    const int m_inotify;
    int m_count = 0;
    bool m_replaced = false;
};

TEST_F(Transport, ReadsTheGeneralPasteboardOncePerAnswer) {
    const auto request = loginRequest();
    request->setUserInfo(QVariantMap{{"mine", "x"}});
    ASSERT_TRUE(WeiboClient::sendRequest(request));
    QVariantMap answer = grant(*request->requestID);
    answer.insert("responseID", "R");
    ASSERT_TRUE(board("response", "R")
                    .setItems({{{"transferObject", *platform::archive(answer)}},
                               {{"userInfo", *platform::archive(QVariantMap{{"theirs", 1}})}},
                               {{"app", *platform::archive(QVariantMap{{"appKey", "KEY"}})}}}));

    PasteboardReads reads(Pasteboard::general());
    ASSERT_TRUE(platform::deliverUrl(RawUrl("wbKEY://response?sid=1&id=R")));
    EXPECT_EQ(reads.count(), 1);
    const auto response = onlyResponse<WBAuthorizeResponse>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->accessToken, "T");
    EXPECT_EQ(response->userInfo(), QVariantMap({{"theirs", 1}}));
    EXPECT_EQ(response->requestUserInfo, QVariantMap({{"mine", "x"}}));
    EXPECT_TRUE(Pasteboard::general().items().isEmpty());
}

/// Answers to a response by running `whileHandled` first.
class TransportWithCompanion : public Transport {
protected:
    void didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse> &response) override {
        if (whileHandled)
            std::exchange(whileHandled, {})();
        Transport::didReceiveWeiboResponse(response);
    }

    std::function<void()> whileHandled;
};

TEST_F(TransportWithCompanion, KeepsAnAnswerWrittenWhileTheLastIsHandled) {
    const auto answerFor = [](const QString &id) {
        ASSERT_TRUE(Pasteboard::general().setItems(
            {{{"transferObject",
               *platform::archive(QVariantMap{
                   {"__class", "WBAuthorizeResponse"}, {"responseID", id}, {"statusCode", -1}})}},
             {{"app", *platform::archive(QVariantMap{{"appKey", "KEY"}})}}}));
    };
    const QString path = Pasteboard::general().path();
    answerFor("S");
    const QByteArray next = *platform::readFile(path);
    answerFor("R");
    // The companion writes its next answer in place, within the same tick of the file clock, so
    // that neither the board's size nor its times change.
    whileHandled = [&] {
        struct stat before = {};
        ASSERT_EQ(stat(qPrintable(path), &before), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(next), before.st_size);
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, qPrintable(path), times, 0), 0);
    };
    ASSERT_TRUE(platform::deliverUrl(RawUrl("wbKEY://response?sid=1&id=R")));
    EXPECT_TRUE(onlyResponse());
    EXPECT_EQ(platform::readFile(path).value_or(""), next);
}

TEST_F(Transport, HandsOverARequestOrRefusesItHalfASecondLater) {
    receive({{"__class", "WBProvideMessageForWeiboRequest"}}, "request");
    EXPECT_EQ(requests.size(), 1);
    receive({{"__class", "Novel"}}, "request");
    support::advance(0.4);
    EXPECT_TRUE(weibo.opened.isEmpty());
    support::advance(0.2);
    EXPECT_TRUE(weibo.opened.value(0).startsWith("weibosdk://response?id="));
    const QVariantMap answer =
        platform::unarchive(*Pasteboard::general().data("transferObject"))->toMap();
    EXPECT_EQ(answer["statusCode"].toInt(), -99);
    EXPECT_EQ(answer["requestID"].toString(), "R");
}

TEST_F(Transport, OffersToInstallOrToUpdate) {
    weibo.schemes = QStringList{"https"};
    const auto request = WBSendMessageToWeiboRequest::requestWithMessage({"hi"});
    ASSERT_TRUE(WeiboClient::sendRequest(request));
    EXPECT_TRUE(Pasteboard::general().data("transferObject"));
    support::finishAnimations();
    support::screenshot("weibo_install");
    support::tap("以后再说");
    const auto declined = onlyResponse<WBSendMessageToWeiboResponse>();
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->statusCode, WBStatusCode::UserCancelInstall);
    EXPECT_EQ(declined->requestID, request->requestID);

    ASSERT_TRUE(WeiboClient::sendRequest(WBPaymentRequest::requestWithOrder({"order"})));
    EXPECT_FALSE(views::Alert::current()) << "a local response is queued";
    support::tap("现在更新");
    EXPECT_EQ(weibo.opened, QStringList("https://app.weibo.invalid/appdetail.php?appID=1001"));
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_TRUE(Pasteboard::general().items().isEmpty());
}

TEST_F(Transport, ReportsAPasteboardThatCannotBeWritten) {
    support::settle();
    const support::FullDisk full;
    EXPECT_FALSE(WeiboClient::sendRequest(loginRequest()));
    EXPECT_TRUE(weibo.opened.isEmpty());
}

TEST_F(Transport, RegistersEachKeyOnceWithTheNewestFirst) {
    WeiboClient::registerApp("NEW");
    WeiboClient::registerApp("KEY");
    EXPECT_FALSE(WeiboClient::registerApp(std::nullopt));
    QStringList keys;
    for (const auto &item : Pasteboard::named("weibosdk_registed_apps").items())
        keys += item.keys();
    EXPECT_EQ(keys, QStringList({"NEW", "KEY"}));
}

TEST_F(Transport, QuickAuthAnswersOnce) {
    const std::pair<const char *, WBStatusCode> cases[] = {
        {"x://a?error=1&error_code=2#access_token=T&expires_in=9&uid=7", WBStatusCode::Success},
        {"x://a?error=1&error_code=2#top", WBStatusCode::AuthDeny},
        {"x://a#access_token=T&expires_in=9", WBStatusCode::AuthDeny},
        {"x://a?error=1", WBStatusCode::AuthDeny}};
    const auto request =
        WBHttpRequest::requestWithURL(service.url(), "GET", {}, nullptr, QString());
    for (const auto &[uri, status] : cases) {
        WBQuickAuth auth(loginRequest());
        auth.didReciveRedirectResponseWithURI(*request, RawUrl(uri));
        auth.didFailWithError(*request, {});
        const auto response = onlyResponse();
        ASSERT_TRUE(response) << uri;
        EXPECT_EQ(response->statusCode, status) << uri;
    }
}

TEST_F(Transport, QuickAuthAnswersACodeWithAGrantOnlyForASuccess) {
    const QVariantMap info = {
        {"access_token", "T"}, {"expires_in", "3600"}, {"uid", "U"}, {"refresh_token", "R"}};
    const std::pair<WBStatusCode, Text> cases[] = {{WBStatusCode::Success, "T"},
                                                   {WBStatusCode::AuthDeny, std::nullopt},
                                                   {WBStatusCode::UserCancel, std::nullopt}};
    for (const auto &[code, token] : cases) {
        WBQuickAuth auth(loginRequest());
        auth.authorizeDidFinishWithResponseCode(code, info);
        auth.authorizeDidFinishWithResponseCode(WBStatusCode::AuthDeny, {});
        const auto response = onlyResponse<WBAuthorizeResponse>();
        ASSERT_TRUE(response) << int(code);
        EXPECT_EQ(response->statusCode, code);
        EXPECT_EQ(response->accessToken, token);
        EXPECT_EQ(response->userID, token ? Text("U") : std::nullopt);
    }
    EXPECT_EQ(authorizeResponseWithCode(WBStatusCode::Success, {})->statusCode,
              WBStatusCode::AuthDeny);
}

TEST(Message, IsValidUpToEachLimit) {
    const auto video = [](const std::function<void(WBVideoObject &)> &change) {
        const auto object = std::make_shared<WBVideoObject>();
        object->objectID = object->videoUrl = object->scheme = QString(255, 'a');
        object->title = object->description = QString(1024, 'a');
        object->thumbnailData = QByteArray(32768, 0);
        change(*object);
        return WBMessageObject{.mediaObject = object};
    };
    const auto image = [](qsizetype size) { return WBImageObject{QByteArray(size, 0)}; };
    const std::pair<WBMessageObject, QString> cases[] = {
        {{QString(140, u'字'), image(10 << 20)}, ""},
        {{QString(280, 'a')}, ""},
        {{QString(400, ' ')}, ""},
        {video([](auto &) {}), ""},
        {{}, "消息中文本内容、图片内容和多媒体内容必须至少有一项不能为空"},
        {{QString(281, 'a')}, "消息文本内容长度必须小于140个汉字"},
        {{{}, image((10 << 20) + 1)}, "消息的图片内容中，图片数据不能为空并且大小不能超过10M"},
        {{{}, image(0), std::make_shared<WBWebpageObject>()}, "消息中图片内容和多媒体内容不能共存"},
        {{{}, {}, std::make_shared<WBBaseMediaObject>()},
         "不能直接发送 WBBaseMediaObject 类型的多媒体对象"},
        {video([](auto &v) { v.objectID.reset(); }), "多媒体对象ID不能为空且长度不能超过255"},
        {video([](auto &v) { *v.title += 'a'; }), "多媒体内容中标题不能为空且长度不能大于1K"},
        {video([](auto &v) { *v.thumbnailData += 'a'; }), "多媒体内容中缩略图大小不能大于32K"},
        {video([](auto &v) { *v.videoUrl += 'a'; }),
         "Video多媒体内容的videoUrl不能为空并且长度不能超过255"},
        {video([](auto &v) { v.videoStreamUrl = QString(256, 'a'); }),
         "Video多媒体内容的videoStreamUrl长度不能超过255"}};
    for (const auto &[message, complaint] : cases)
        EXPECT_EQ(message.validate().value_or(""), complaint);
}

TEST(TransferObject, NamesAnyObjectOfItsSideInTheURLsOfBothApplications) {
    const WBAuthorizeResponse response;
    EXPECT_EQ(response.openWeiboAppSchemeWithID("a&b").text(),
              "weibosdk://response?id=a%26b&sdkversion=003133000");
    EXPECT_EQ(response.open3rdAppSchemeWithID("R", "KEY").text(),
              "wbKEY://response?id=R&sdkversion=003133000");
}

TEST(Query, IsReadAndWritten) {
    EXPECT_EQ(queryValueWithName("ID", "x://h?sid=1&id=%E4%B8%AD#f"), "中");
    EXPECT_FALSE(queryValueWithName("id", "x://h?sid=1"));
    EXPECT_EQ(serializeURLString("http://h?x=1#frag", {{"a", "b c&/"}}),
              "http://h?x=1&a=b%20c%26%2F#frag");
    EXPECT_EQ(queryDictionaryOfURLQuery("a=1;b=2&&c&d=1=2&e=%zz"),
              QVariantMap({{"a", "1"}, {"b", "2"}}));
}

} // namespace
} // namespace weibo
