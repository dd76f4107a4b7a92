#pragma once

#include "platform/net/http.h"
#include "platform/serial_queue.h"
#include "platform/weak.h"
#include "weibo/api/user.h"
#include "weibo/transport/message.h"

namespace weibo {

class WBHttpRequest;

/// Hears of a request on the main thread. It gets every reply as it came, whatever the status.
class WBHttpRequestDelegate : public platform::WeaklyHeld {
public:
    virtual void didReceiveResponse(WBHttpRequest &, const platform::HttpResponse & /*head*/) {}
    virtual void didFailWithError(WBHttpRequest &, const platform::Error &) {}
    /// Both are called, in this order.
    virtual void didFinishLoadingWithDataResult(WBHttpRequest &, const QByteArray &) {}
    virtual void didFinishLoadingWithResult(WBHttpRequest &, const QString &) {}
    /// A request follows redirects without saying so; this is for whoever stops at one.
    virtual void didReciveRedirectResponseWithURI(WBHttpRequest &, const platform::RawUrl &) {}
};

/// What the open API's calls have in common.
struct WBCallOptions {
    Text accessToken;
    /// Further parameters, which the call's own replace.
    QVariantMap otherProperties;
    /// Where the handler runs, which must outlive the call; null is the main thread.
    platform::SerialQueue *queue = nullptr;
};

/// One call of the open API. It is running when it is returned, and keeps itself alive until it
/// ends. A parameter that is a `QImage` or a `QByteArray` is uploaded as a file. Main thread.
class WBHttpRequest : public std::enable_shared_from_this<WBHttpRequest> {
public:
    using Pointer = std::shared_ptr<WBHttpRequest>;
    using Call = WBCallOptions;
    /// Gets the decoded reply. One that holds "error" is an error with that text as its domain,
    /// "error_code" as its code and the reply as its user information. So is one that is not JSON.
    using Handler = std::function<void(WBHttpRequest &, platform::Result<QVariant>)>;
    /// Gets nothing for a reply that describes no user.
    using UserHandler =
        std::function<void(WBHttpRequest &, platform::Result<std::optional<WeiboUser>>)>;

    virtual ~WBHttpRequest() = default;
    Q_DISABLE_COPY_MOVE(WBHttpRequest)

    /// Without the parameters.
    const QString url;
    const QString httpMethod;
    const QVariantMap params;
    platform::Weak<WBHttpRequestDelegate> delegate;
    QString tag;

    /// Ends the request; neither its delegate nor its handler hears of it again.
    void disconnect();

    /// These add the device's identifier, the time and the signature.
    static Pointer requestWithURL(const QString &url, const QString &httpMethod,
                                  const QVariantMap &params, WBHttpRequestDelegate *delegate,
                                  const QString &tag);
    static Pointer requestWithURL(const QString &url, const QString &httpMethod,
                                  const QVariantMap &params, platform::SerialQueue *queue,
                                  Handler done);
    /// These add the token too: a user's as a parameter, a guest's as a cookie.
    static Pointer requestWithAccessToken(const Text &token, const QString &url,
                                          const QString &httpMethod, const QVariantMap &params,
                                          WBHttpRequestDelegate *delegate, const QString &tag,
                                          bool isGuest = false);
    static Pointer requestWithAccessToken(const Text &token, const QString &url,
                                          const QString &httpMethod, const QVariantMap &params,
                                          platform::SerialQueue *queue, Handler done,
                                          bool isGuest = false);
    /// The URL with the parameters that are not files.
    static QString serializeURL(const QString &base, const QVariantMap &params,
                                const QString &httpMethod);
    /// Deletes the guest's cookie.
    static void cleanSubCookies();

    // Calls that yield a user. Everywhere, an absent argument is left out of the request.

    static Pointer requestForUserProfile(const Text &uid, const Call &call, UserHandler done);
    static Pointer requestForFollowAUser(const Text &uid, const Call &call, UserHandler done);
    static Pointer requestForCancelFollowAUser(const Text &uid, const Call &call, UserHandler done);

    // Calls that yield the reply as `parseWeiboUserFromResponseDict` gives it, or an invalid
    // variant for one that is not a dictionary.

    static Pointer requestForFriendsListOfUser(const Text &uid, const Call &call, Handler done);
    static Pointer requestForBilateralFriendsListOfUser(const Text &uid, const Call &call,
                                                        Handler done);
    static Pointer requestForFollowersListOfUser(const Text &uid, const Call &call, Handler done);
    static Pointer requestForActiveFollowersListOfUser(const Text &uid, const Call &call,
                                                       Handler done);
    static Pointer requestForBilateralFollowersListOfUser(const Text &uid, const Call &call,
                                                          Handler done);
    static Pointer requestForRemoveFollowerUser(const Text &uid, const Call &call, Handler done);
    static Pointer requestForCommonFriendsListBetweenUser(const Text &uid, const Text &otherUid,
                                                          const Call &call, Handler done);
    /// The reply with "users" as a list of `WeiboUser`.
    static QVariantMap parseWeiboUserFromResponseDict(const QVariant &reply);

    // Calls that yield the reply as it is.

    static Pointer requestForFriendsUserIDListOfUser(const Text &uid, const Call &call,
                                                     Handler done);
    static Pointer requestForFollowersUserIDListOfUser(const Text &uid, const Call &call,
                                                       Handler done);
    static Pointer requestForStatusIDsFromCurrentUser(const Text &uid, const Call &call,
                                                      Handler done);
    static Pointer addGameObject(const Text &uid, const Call &call, Handler done);
    static Pointer addGameAchievementObject(const Text &uid, const Call &call, Handler done);
    static Pointer addGameAchievementGain(const Text &uid, const Call &call, Handler done);
    static Pointer addGameScoreGain(const Text &uid, const Call &call, Handler done);
    static Pointer requestForGameScore(const Text &uid, const Call &call, Handler done);
    static Pointer requestForFriendsGameScore(const Text &uid, const Call &call, Handler done);
    static Pointer requestForGameAchievementGain(const Text &uid, const Call &call, Handler done);
    static Pointer requestForFriendshipDetailBetweenTargetUser(const Text &target,
                                                               const Text &source, const Call &call,
                                                               Handler done);
    static Pointer requestForRepostAStatus(const Text &statusID, const Text &repostText,
                                           const Call &call, Handler done);
    static Pointer requestForShareAStatus(const Text &text, const WBImageObject &picture,
                                          const Text &pictureUrl, const Call &call, Handler done);
    /// Without a token nothing is sent, the result is null and `done` is never called.
    static Pointer requestForRenewAccessTokenWithRefreshToken(const Text &refreshToken,
                                                              platform::SerialQueue *queue,
                                                              Handler done);

    /// Yields a dictionary in which "sender" and "recipient" are `WeiboUser`s. It takes no other
    /// properties.
    static Pointer requestForInviteBilateralFriend(const Text &uid, const Text &inviteText,
                                                   const Text &inviteUrl, const Text &inviteLogoUrl,
                                                   const Call &call, Handler done);

    /// The body of a POST; `hasRawData` tells whether it carries a file or a picture, which makes
    /// it multipart.
    static QByteArray postBodyHasRawData(const QVariantMap &params, bool &hasRawData);

    /// Sends the request, whose answer goes to `receiver`: what the factories with a delegate do.
    /// Once only.
    void connect(WBHttpRequestDelegate *receiver, const QString &label);
    /// Sends the request, whose decoded answer goes to `done` on `queue`, or at once without one:
    /// what the factories with a handler do. Once only.
    void connectOnQueue(platform::SerialQueue *queue, Handler done);
    /// Tells the delegate, if there is one, of a failure.
    void failedWithError(const platform::Error &error);
    /// Gives the delegate, if there is one, a body that arrived.
    void handleResponseData(const QByteArray &data);

protected:
    WBHttpRequest(QString url, const QString &httpMethod, QVariantMap params);

    /// Where a kind of request sets its own headers.
    virtual platform::HttpRequest prepare() const;

private:
    void send(platform::HttpCompletion done);

    platform::HttpTask m_task;
};

/// Posts the composer's picture: unsigned, and with nothing in the query.
class WBComposerHttpRequest : public WBHttpRequest {
public:
    static Pointer requestWithURL(const QString &url, const QString &httpMethod,
                                  const QVariantMap &params, WBHttpRequestDelegate *delegate,
                                  const QString &tag);

private:
    WBComposerHttpRequest(const QString &url, const QString &httpMethod, const QVariantMap &params)
        : WBHttpRequest(url, httpMethod, params) {}

    platform::HttpRequest prepare() const override;
};

/// How the client introduces itself to the pages.
QByteArray sdkUserAgent();

} // namespace weibo
