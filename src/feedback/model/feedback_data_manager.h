#pragma once

#include "feedback/messages.h"
#include "feedback/model/conversation_store.h"
#include "platform/serial_queue.h"

#include <QObject>

#include <deque>

namespace feedback {

/// The stored conversation, and its exchange with the feedback service. Main thread; every
/// completion is called once, later. Only an answer's "status" counts, never that of HTTP.
class FeedbackDataManager : public QObject, public ConversationStore {
public:
    /// Gets the service's answer.
    using Finish = std::function<void(const platform::Result<QVariantMap> &)>;
    using UidCheck = std::function<void(const MaybeError &)>;

    static FeedbackDataManager &sharedInstance();

    /// What every request carries; nothing without an app key.
    std::optional<QVariantMap> baseInfomationForm() const;

    /// Sends the base form with `parameters` on top, as the query of a "GET" or the body of a
    /// "POST". `done` gets nothing in place of an answer that is not a JSON object.
    using Answer = platform::Result<std::optional<QVariantMap>>;
    void requestWithUrl(const QString &url, const QByteArray &method, const QVariantMap &parameters,
                        std::function<void(const Answer &)> done);
    /// Sends `body` as it is, and gives back that of the response.
    void requestData(const QString &url, const QByteArray &method, const QByteArray &body,
                     std::function<void(const platform::Result<QByteArray> &)> done);
    /// The same for a worker thread, which it holds until the response has come or the request
    /// has timed out; `done` is called there before it returns. The answer comes through the main
    /// thread's events, so there it sends nothing and `done` gets an error at once.
    void
    synchronousRequestData(const QString &url, const QByteArray &method, const QByteArray &body,
                           const std::function<void(const platform::Result<QByteArray> &)> &done);

    /// Asks the service for a user id unless one is stored.
    void checkUid(UidCheck done = {});
    void checkUidOnThread(UidCheck done = {}) { checkUid(std::move(done)); }
    /// Asks the service for a user id even if one is stored; those who ask while it is asked
    /// share the answer.
    void fetchUidFromServerOnThread(UidCheck done = {});

    /// Sends the contact information, and notes in the stored one whether that failed.
    void updateUserInfo(const QVariantMap &information, Finish done = {});

    /// Saves the conversation, with the record of the form's reply id as failed, and sends the
    /// message once those before it are answered, so that only one can open the conversation. The
    /// record is then confirmed or marked failed.
    void postFeedbackReply(const QVariantMap &form, Finish done = {});

    /// Fetches and merges the developers' new replies.
    void fetchFeedbackReply(Finish done);

private:
    struct Post {
        QVariantMap form;
        Finish done;
    };

    FeedbackDataManager();
    void fetchUidFromServer();
    void startPost();
    void sendPost();
    void finishPost(const platform::Result<QVariantMap> &result);
    void parseFeedbackPostResult(const QVariantMap &answer, const QString &replyId);
    void markFailed(const QString &replyId);
    Records::iterator findRecord(const QString &replyId);
    QVariant lastFetchTime() const;

    /// The first is under way.
    std::deque<Post> m_posts;
    QList<UidCheck> m_uidChecks;
    platform::SerialQueue m_queue{"feedback requests"};
};

} // namespace feedback
