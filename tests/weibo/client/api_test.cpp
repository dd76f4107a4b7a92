#include "fixture.h"

#include "platform/data/json.h"
#include "platform/net/cookie_store.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "platform/storage/keychain.h"
#include "weibo/identity/keychain_utils.h"
#include "weibo/identity/mfp_rsa.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace weibo {
namespace {

using platform::Result;
using Http = WBHttpRequest;

class Api : public ClientTest {
protected:
    /// Makes the call, and waits for what its handler gets.
    template <typename T = QVariant, typename Call>
    static Result<T> outcomeOf(Call call) {
        std::optional<Result<T>> outcome;
        call([&](Http &, Result<T> result) { outcome = std::move(result); });
        EXPECT_TRUE(support::waitUntil([&] { return outcome.has_value(); }));
        return outcome.value();
    }

    static WBMFPRSA::Key installCertificate() {
        const WBMFPRSA::Key key(EVP_RSA_gen(1024), EVP_PKEY_free);
        const std::shared_ptr<X509> certificate(X509_new(), X509_free);
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 60);
        X509_set_pubkey(certificate.get(), key.get());
        X509_sign(certificate.get(), key.get(), EVP_sha256());
        QByteArray der(i2d_X509(certificate.get(), nullptr), 0);
        auto *cursor = reinterpret_cast<uchar *>(der.data());
        i2d_X509(certificate.get(), &cursor);
        EXPECT_TRUE(platform::writeFile(support::homePath("mfp.cer"), der));
        support::set("weibo/fingerprint_certificate", support::homePath("mfp.cer"));
        return key;
    }

    const QString getAid = "/oauth2/getaid.json";
};

TEST_F(Api, SignsAProfileCallAndReadsALargeId) {
    registerWithAid();
    service.answer(
        "/2/users/show.json",
        {.body = R"({"id":9007199254740993,"name":"名","followers_count":3,"verified":"1"})"});
    const auto user = outcomeOf<std::optional<WeiboUser>>(
        [](auto done) { Http::requestForUserProfile("7", {.accessToken = "T &"}, done); });
    ASSERT_TRUE(user && *user);
    EXPECT_EQ((*user)->userID, "9007199254740993");
    EXPECT_EQ((*user)->followersCount, "3");
    EXPECT_TRUE((*user)->isVerified);

    const QString time = QString::number(qint64(platform::now()));
    const QMap<QString, QString> expected{
        {"uid", "7"},
        {"access_token", "T &"},
        {"aid", "AID"},
        {"oauth_timestamp", time},
        {"oauth_sign", signatureOf("AIDT &KEYmzrc8150bw6yj2gu" + time)}};
    EXPECT_EQ(service.requests().last().query, expected);
}

TEST_F(Api, RenewsATokenAndReportsRefusals) {
    registerWithAid();
    const auto renew = [](auto done) {
        Http::requestForRenewAccessTokenWithRefreshToken("F", nullptr, done);
    };
    service.answer("*", {.status = 400, .body = R"({"error":"expired","error_code":21327})"});
    const auto refused = outcomeOf(renew);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, "expired");
    EXPECT_EQ(refused.error().code, 21327);
    const auto sent = service.requests("/oauth2/access_token").value(0);
    EXPECT_EQ(sent.query["client_id"], "KEY");
    EXPECT_EQ(sent.query["oauth_sign"],
              signatureOf("AIDFKEYmzrc8150bw6yj2gu" + sent.query["oauth_timestamp"]));
    EXPECT_TRUE(sent.body.endsWith("name=\"refresh_token\"\r\n\r\nF\r\n--"
                                   "642afbefcfmmwunizoxe95eehylb136l83mhzuoqqqly9ir\r\n"));

    service.answer("*", {.body = "<html>"});
    EXPECT_FALSE(outcomeOf(renew));
    EXPECT_FALSE(Http::requestForRenewAccessTokenWithRefreshToken({}, nullptr, {}));
}

TEST_F(Api, RoutesAStatusByItsPictureAndConvertsLists) {
    registerWithAid();
    service.answer("*", {.body = R"({"users":[{"id":1},{"name":"x"}],"sender":{"id":2}})"});
    const auto share = [this](const WBImageObject &picture, const Text &url) {
        outcomeOf([&](auto done) { Http::requestForShareAStatus("s", picture, url, {}, done); });
        return service.requests().last();
    };
    EXPECT_EQ(share({}, {}).path, "/2/statuses/update.json");
    EXPECT_EQ(share({}, "u").path, "/2/statuses/upload_url_text.json");
    const auto upload = share({QByteArray("PIC")}, "u");
    EXPECT_EQ(upload.path, "/2/statuses/upload.json");
    EXPECT_FALSE(upload.query.contains("pic"));
    EXPECT_TRUE(upload.body.endsWith(
        "binary\r\n\r\nPIC\r\n--642afbefcfmmwunizoxe95eehylb136l83mhzuoqqqly9ir--\r\n"));

    const auto list = outcomeOf([](auto done) { Http::requestForFriendsListOfUser({}, {}, done); });
    EXPECT_EQ(list.value().toMap()["users"].toList().size(), 1);
    const auto invitation = outcomeOf(
        [](auto done) { Http::requestForInviteBilateralFriend("1", "来", {}, {}, {}, done); });
    EXPECT_EQ(invitation.value().toMap()["sender"].value<WeiboUser>().userID, "2");
    EXPECT_EQ(service.requests().last().query["data"], R"({"text":"来"})");
}

TEST(HttpRequest, SaysWhetherABodyCarriesAFileOrAPicture) {
    bool hasRawData = true;
    EXPECT_EQ(WBHttpRequest::postBodyHasRawData({{"a", "1"}}, hasRawData),
              "--642afbefcfmmwunizoxe95eehylb136l83mhzuoqqqly9ir\r\n"
              "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
              "--642afbefcfmmwunizoxe95eehylb136l83mhzuoqqqly9ir\r\n");
    EXPECT_FALSE(hasRawData);
    for (const QVariant &file :
         {QVariant(QByteArray("PIC")), QVariant(QImage(1, 1, QImage::Format_RGB32))}) {
        (void)WBHttpRequest::postBodyHasRawData({{"a", "1"}, {"pic", file}}, hasRawData);
        EXPECT_TRUE(hasRawData);
    }
}

TEST_F(Api, SendsEachCallByItsMethodToItsPath) {
    registerWithAid();
    service.answer("*", {.body = R"({"id":1})"});
    const Http::Call call{.accessToken = "T", .otherProperties = {{"count", 5}}};
    const auto lastCall = [this] {
        auto sent = service.requests().last();
        for (const char *common : {"aid", "oauth_timestamp", "oauth_sign", "access_token"})
            EXPECT_TRUE(sent.query.remove(common)) << common;
        QString line = sent.method + ' ' + sent.path;
        for (const auto &[name, value] : sent.query.asKeyValueRange())
            line += ' ' + name + '=' + value;
        return line;
    };

    const struct {
        decltype(&Http::addGameObject) start;
        QString line;
        bool listsUsers = false;
    } cases[] = {
        {Http::requestForFriendsListOfUser, "GET /2/friendships/friends.json", true},
        {Http::requestForBilateralFriendsListOfUser, "GET /2/friendships/friends/bilateral.json",
         true},
        {Http::requestForFollowersListOfUser, "GET /2/friendships/followers.json", true},
        {Http::requestForActiveFollowersListOfUser, "GET /2/friendships/followers/active.json",
         true},
        {Http::requestForBilateralFollowersListOfUser,
         "GET /2/friendships/friends_chain/followers.json", true},
        {Http::requestForRemoveFollowerUser, "POST /2/friendships/followers/destroy.json", true},
        {Http::requestForFriendsUserIDListOfUser, "GET /2/friendships/friends/ids.json"},
        {Http::requestForFollowersUserIDListOfUser, "GET /2/friendships/followers/ids.json"},
        {Http::requestForStatusIDsFromCurrentUser, "GET /2/statuses/user_timeline/ids.json"},
        {Http::addGameObject, "POST /2/proxy/darwin/graph/game/object/add.json"},
        {Http::addGameAchievementObject, "POST /2/proxy/darwin/graph/game/achievement/add.json"},
        {Http::addGameAchievementGain, "POST /2/proxy/darwin/graph/game/achievement/gain/add.json"},
        {Http::addGameScoreGain, "POST /2/proxy/darwin/graph/game/score/add.json"},
        {Http::requestForGameScore, "GET /2/proxy/darwin/graph/game/score/read_player.json"},
        {Http::requestForFriendsGameScore,
         "GET /2/proxy/darwin/graph/game/score/read_player_friends.json"},
        {Http::requestForGameAchievementGain,
         "GET /2/proxy/darwin/graph/game/achievement/user_gain.json"}};
    for (const auto &each : cases) {
        const auto reply = outcomeOf([&](auto done) { each.start("7", call, done); });
        EXPECT_EQ(lastCall(), each.line + " count=5 uid=7");
        EXPECT_EQ(reply.value().toMap().contains("users"), each.listsUsers)
            << qPrintable(each.line);
    }

    using User = std::optional<WeiboUser>;
    EXPECT_TRUE(
        outcomeOf<User>([&](auto done) { Http::requestForFollowAUser("7", call, done); }).value());
    EXPECT_EQ(lastCall(), "POST /2/friendships/create.json count=5 uid=7");
    EXPECT_TRUE(outcomeOf<User>([&](auto done) {
                    Http::requestForCancelFollowAUser("7", call, done);
                }).value());
    EXPECT_EQ(lastCall(), "POST /2/friendships/destroy.json count=5 uid=7");
    outcomeOf(
        [&](auto done) { Http::requestForCommonFriendsListBetweenUser("7", "8", call, done); });
    EXPECT_EQ(lastCall(), "GET /2/friendships/friends/in_common.json count=5 suid=8 uid=7");
    outcomeOf([&](auto done) {
        Http::requestForFriendshipDetailBetweenTargetUser("7", "8", call, done);
    });
    EXPECT_EQ(lastCall(), "GET /2/friendships/show.json count=5 source_id=8 target_id=7");
    outcomeOf([&](auto done) { Http::requestForRepostAStatus("9", "s", call, done); });
    EXPECT_EQ(lastCall(), "POST /2/statuses/repost.json count=5 id=9 status=s");
    outcomeOf(
        [&](auto done) { Http::requestForInviteBilateralFriend("7", {}, "u", "l", call, done); });
    EXPECT_EQ(lastCall(),
              R"(POST /2/messages/invite.json data={"invite_logo":"l","url":"u"} uid=7)");
}

TEST_F(Api, ForgetsCookiesAfterAGuestCallAndAtLogOut) {
    registerWithAid();
    support::set("weibo/cookie_domain", "127.0.0.1");
    service.answer("*", {.body = "{}", .headers = {{"Set-Cookie", "login=1; Path=/"}}});
    outcomeOf([this](auto done) {
        Http::requestWithAccessToken("G", service.url("/guest"), "get", {}, nullptr,
                                     Http::Handler(done), true);
    });
    EXPECT_EQ(service.requests().last().headers.value("Cookie"), "SUB=G");
    EXPECT_FALSE(service.requests().last().query.contains("access_token"));
    EXPECT_EQ(platform::CookieStore::shared().allCookies().size(), 1);

    WeiboClient::logOutWithToken("T");
    EXPECT_TRUE(platform::CookieStore::shared().allCookies().isEmpty());
    ASSERT_TRUE(service.waitForRequests(1, "/oauth2/revokeoauth2"));
    EXPECT_EQ(service.requests().last().query["access_token"], "T");
}

TEST_F(Api, FetchesTheAidWithAnEncryptedFingerprint) {
    support::set("device/system_version", "6.1");
    const auto key = installCertificate();
    service.answer(getAid, {.body = R"({"aid":"A1","sub":"S1"})"});
    WeiboClient::registerApp("KEY");
    ASSERT_TRUE(support::waitUntil([] { return WeiboClient::getWeiboAid() == "A1"; }));
    EXPECT_EQ(WBAidManager::sub(), "S1");
    ASSERT_EQ(service.requests(getAid).size(), 1);

    const QString mfp = service.requests(getAid)[0].query["mfp"];
    EXPECT_TRUE(mfp.startsWith("01"));
    EXPECT_EQ(mfp.indexOf("\r\n"), 66);
    const QByteArray blocks = QByteArray::fromBase64(mfp.mid(2).toLatin1());
    EXPECT_EQ(WBMFPRSA::decrypt(blocks.left(128), key).value().size(), 116);
    const QVariantMap facts =
        platform::parseJson(WBMFPRSA::decrypt(blocks, key).value()).value().toMap();
    EXPECT_EQ(facts.keys(), QStringList({"1", "12", "14", "16", "18", "19", "8"}));
    EXPECT_EQ(facts["16"].toString(), "375*667");
    EXPECT_EQ(facts["8"].toByteArray(),
              platform::readSecret("kWBKeyChainAuthService", "kWBKeyChainUDID").value());
    EXPECT_TRUE(platform::Pasteboard::named("org.WBSharedUDID.slot.0").exists());
}

TEST_F(Api, RetriesARefusedAidThreeTimesAndAnEmptyReplyNever) {
    QObject observer;
    int failures = 0;
    platform::observe(kGetAidFailNotification, &observer, [&](const auto &) { ++failures; });
    WBAidManager &manager = WBAidManager::sharedInstance();
    for (const auto &[body, total] : {std::pair(R"({"error":"no"})", 4), std::pair("{}", 5)}) {
        service.answer(getAid, {.body = body});
        manager.fetchAid(true);
        ASSERT_TRUE(support::waitUntil(
            [&] { return manager.aidStatus() == WBAidManager::Status::Unknown; }));
        EXPECT_EQ(failures, total);
    }
    EXPECT_FALSE(service.requests(getAid)[0].query.contains("mfp"));
}

TEST(Keychain, KeepsAPasswordUnlessToldToUpdateIt) {
    ASSERT_TRUE(platform::writeSecret("s", "u", ""));
    EXPECT_EQ(WBKeychainUtils::getPasswordForUsername("u", "s").error().code, -1999);
    EXPECT_TRUE(WBKeychainUtils::storeUsername("u", "one", "s", false));
    EXPECT_TRUE(WBKeychainUtils::storeUsername("u", "two", "s", false));
    EXPECT_EQ(WBKeychainUtils::getPasswordForUsername("u", "s").value(), "one");
    EXPECT_EQ(WBKeychainUtils::storeUsername({}, "p", "s", true).error().code, -2000);
    EXPECT_TRUE(WBKeychainUtils::deleteItemForUsername("u", "s"));
    EXPECT_FALSE(WBKeychainUtils::deleteItemForUsername("u", "s"));
}

} // namespace
} // namespace weibo
