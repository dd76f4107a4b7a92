#include "platform/settings.h"
#include "weibo/api/http_request.h"
#include "weibo/json/codec.h"
#include "weibo/weibo_client.h"

// The calls that WBHttpRequest knows by name.
namespace weibo {
namespace {

using platform::Result;
using Pointer = WBHttpRequest::Pointer;
using Handler = WBHttpRequest::Handler;
using Arguments = std::initializer_list<std::pair<const char *, Text>>;

const QString kGames = "/2/proxy/darwin/graph/game/";

QString api(const QString &path) {
    return platform::serviceAddress("weibo/open_api", path);
}

QVariantMap adding(Arguments arguments, QVariantMap params = {}) {
    for (const auto &[name, value] : arguments)
        platform::insertIfPresent(params, name, value);
    return params;
}

Pointer start(const QString &method, const QString &url, Arguments arguments,
              const WBCallOptions &call, Handler done) {
    const QVariantMap params = adding({{"access_token", call.accessToken}}, call.otherProperties);
    return WBHttpRequest::requestWithURL(url, method, adding(arguments, params), call.queue,
                                         std::move(done));
}

template <typename Done, typename Conversion>
Handler converting(Done done, Conversion convert) {
    return [=](WBHttpRequest &request, const Result<QVariant> &reply) {
        if (done)
            done(request, reply.map(convert));
    };
}

Handler withUser(const WBHttpRequest::UserHandler &done) {
    return converting(done, &WeiboUser::userWithDictionary);
}

Handler withUserList(const Handler &done) {
    return converting(done, [](const QVariant &reply) {
        return reply.typeId() == QMetaType::QVariantMap
                   ? QVariant(WBHttpRequest::parseWeiboUserFromResponseDict(reply))
                   : QVariant();
    });
}

QVariant invitationOf(const QVariant &reply) {
    QVariantMap invitation = reply.toMap();
    for (const char *role : {"sender", "recipient"})
        platform::insertIfPresent(invitation, role,
                                  WeiboUser::userWithDictionary(invitation.value(role)));
    return invitation;
}

} // namespace

QVariantMap WBHttpRequest::parseWeiboUserFromResponseDict(const QVariant &reply) {
    auto parsed = platform::valueAs<QVariantMap>(reply);
    if (!parsed)
        return {};
    QVariantList users;
    for (const QVariant &entry : parsed->value("users").toList()) {
        if (const auto user = WeiboUser::userWithDictionary(entry))
            users.append(QVariant::fromValue(*user));
    }
    parsed->insert("users", users);
    return *parsed;
}

Pointer WBHttpRequest::requestForUserProfile(const Text &uid, const Call &call, UserHandler done) {
    return start("GET", api("/2/users/show.json"), {{"uid", uid}}, call, withUser(done));
}

Pointer WBHttpRequest::requestForFollowAUser(const Text &uid, const Call &call, UserHandler done) {
    return start("POST", api("/2/friendships/create.json"), {{"uid", uid}}, call, withUser(done));
}

Pointer WBHttpRequest::requestForCancelFollowAUser(const Text &uid, const Call &call,
                                                   UserHandler done) {
    return start("POST", api("/2/friendships/destroy.json"), {{"uid", uid}}, call, withUser(done));
}

Pointer WBHttpRequest::requestForFriendsListOfUser(const Text &uid, const Call &call,
                                                   Handler done) {
    return start("GET", api("/2/friendships/friends.json"), {{"uid", uid}}, call,
                 withUserList(done));
}

Pointer WBHttpRequest::requestForBilateralFriendsListOfUser(const Text &uid, const Call &call,
                                                            Handler done) {
    return start("GET", api("/2/friendships/friends/bilateral.json"), {{"uid", uid}}, call,
                 withUserList(done));
}

Pointer WBHttpRequest::requestForFollowersListOfUser(const Text &uid, const Call &call,
                                                     Handler done) {
    return start("GET", api("/2/friendships/followers.json"), {{"uid", uid}}, call,
                 withUserList(done));
}

Pointer WBHttpRequest::requestForActiveFollowersListOfUser(const Text &uid, const Call &call,
                                                           Handler done) {
    return start("GET", api("/2/friendships/followers/active.json"), {{"uid", uid}}, call,
                 withUserList(done));
}

Pointer WBHttpRequest::requestForBilateralFollowersListOfUser(const Text &uid, const Call &call,
                                                              Handler done) {
    return start("GET", api("/2/friendships/friends_chain/followers.json"), {{"uid", uid}}, call,
                 withUserList(done));
}

Pointer WBHttpRequest::requestForRemoveFollowerUser(const Text &uid, const Call &call,
                                                    Handler done) {
    return start("POST", api("/2/friendships/followers/destroy.json"), {{"uid", uid}}, call,
                 withUserList(done));
}

Pointer WBHttpRequest::requestForFriendsUserIDListOfUser(const Text &uid, const Call &call,
                                                         Handler done) {
    return start("GET", api("/2/friendships/friends/ids.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::requestForFollowersUserIDListOfUser(const Text &uid, const Call &call,
                                                           Handler done) {
    return start("GET", api("/2/friendships/followers/ids.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::requestForStatusIDsFromCurrentUser(const Text &uid, const Call &call,
                                                          Handler done) {
    return start("GET", api("/2/statuses/user_timeline/ids.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::addGameObject(const Text &uid, const Call &call, Handler done) {
    return start("POST", api(kGames + "object/add.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::addGameAchievementObject(const Text &uid, const Call &call, Handler done) {
    return start("POST", api(kGames + "achievement/add.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::addGameAchievementGain(const Text &uid, const Call &call, Handler done) {
    return start("POST", api(kGames + "achievement/gain/add.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::addGameScoreGain(const Text &uid, const Call &call, Handler done) {
    return start("POST", api(kGames + "score/add.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::requestForGameScore(const Text &uid, const Call &call, Handler done) {
    return start("GET", api(kGames + "score/read_player.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::requestForFriendsGameScore(const Text &uid, const Call &call, Handler done) {
    return start("GET", api(kGames + "score/read_player_friends.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::requestForGameAchievementGain(const Text &uid, const Call &call,
                                                     Handler done) {
    return start("GET", api(kGames + "achievement/user_gain.json"), {{"uid", uid}}, call, done);
}

Pointer WBHttpRequest::requestForCommonFriendsListBetweenUser(const Text &uid, const Text &otherUid,
                                                              const Call &call, Handler done) {
    return start("GET", api("/2/friendships/friends/in_common.json"),
                 {{"uid", uid}, {"suid", otherUid}}, call, withUserList(done));
}

Pointer WBHttpRequest::requestForFriendshipDetailBetweenTargetUser(const Text &target,
                                                                   const Text &source,
                                                                   const Call &call, Handler done) {
    return start("GET", api("/2/friendships/show.json"),
                 {{"target_id", target}, {"source_id", source}}, call, done);
}

Pointer WBHttpRequest::requestForRepostAStatus(const Text &statusID, const Text &repostText,
                                               const Call &call, Handler done) {
    return start("POST", api("/2/statuses/repost.json"), {{"id", statusID}, {"status", repostText}},
                 call, done);
}

Pointer WBHttpRequest::requestForShareAStatus(const Text &text, const WBImageObject &picture,
                                              const Text &pictureUrl, const Call &call,
                                              Handler done) {
    QString address =
        api(pictureUrl ? "/2/statuses/upload_url_text.json" : "/2/statuses/update.json");
    Call withPicture = call;
    if (picture.imageData) {
        withPicture.otherProperties.insert("pic", *picture.imageData);
        address = platform::serviceAddress("weibo/upload_api", "/2/statuses/upload.json");
    }
    return start("POST", address, {{"status", text}, {"url", pictureUrl}}, withPicture, done);
}

Pointer WBHttpRequest::requestForRenewAccessTokenWithRefreshToken(const Text &refreshToken,
                                                                  platform::SerialQueue *queue,
                                                                  Handler done) {
    if (!refreshToken)
        return nullptr;
    return start("POST", api("/oauth2/access_token"),
                 {{"refresh_token", refreshToken},
                  {"client_id", WeiboClient::registeredAppKey()},
                  {"grant_type", "refresh_token"}},
                 {.queue = queue}, done);
}

Pointer WBHttpRequest::requestForInviteBilateralFriend(const Text &uid, const Text &inviteText,
                                                       const Text &inviteUrl,
                                                       const Text &inviteLogoUrl, const Call &call,
                                                       Handler done) {
    const Text data = JSONStringFromVariant(
        adding({{"text", inviteText}, {"url", inviteUrl}, {"invite_logo", inviteLogoUrl}}));
    return start("POST", platform::serviceAddress("weibo/mobile_api", "/2/messages/invite.json"),
                 {{"uid", uid}, {"data", data}},
                 {.accessToken = call.accessToken, .queue = call.queue},
                 converting(done, &invitationOf));
}

} // namespace weibo
