#include "feedback/model/feedback_data_manager.h"

#include "feedback/feedback_util.h"
#include "feedback/model/form_body.h"
#include "platform/clock.h"
#include "platform/data/text.h"
#include "platform/main_thread.h"
#include "platform/net/http.h"
#include "platform/settings.h"

#include <future>

namespace feedback {
namespace {

using platform::failure;
using platform::Result;
using Answer = FeedbackDataManager::Answer;

constexpr qint64 kSuccess = 200;
constexpr qint64 kCannotAsk = 1000;
constexpr qint64 kNoUid = 100001;
const QString kLastFetchKey = "rdlasttimeget";

QString endpoint(const QString &path) {
    return platform::serviceAddress("feedback/service", path);
}

qint64 statusOf(const QVariantMap &answer) {
    return platform::integerOf(answer.value("status"));
}

QVariantMap dataOf(const QVariantMap &answer) {
    return answer.value("data").toMap();
}

Answer readAnswer(const Result<platform::HttpResponse> &response) {
    if (!response)
        return failure(response.error());
    const auto value = FeedbackUtil::JSONValue(platform::decodeUtf8(response->body));
    return platform::valueAs<QVariantMap>(value.value_or(QVariant()));
}

/// The outcome of a post or a fetch.
Result<QVariantMap> conversationResult(const Answer &answer) {
    if (!answer)
        return failure(answer.error());
    if (!*answer)
        return failure(feedbackError(kErrorDomain, kCannotAsk, "response Data is nil"));
    if (statusOf(**answer) != kSuccess)
        return failure({kErrorDomain, statusOf(**answer), **answer});
    return **answer;
}

/// The outcome of a request about the user.
Result<QVariantMap> userResult(const QVariantMap &answer) {
    if (statusOf(answer) == kSuccess)
        return answer;
    const QString text = textAt(answer, "error_msg");
    return failure(
        feedbackError(kUserErrorDomain, statusOf(answer), text.isEmpty() ? "emtpy data." : text));
}

/// What the message that opens a conversation carries besides itself.
QVariantMap openingFields(const QString &replyId) {
    return {{"os_version", FeedbackUtil::osVersionString()},
            {"language", FeedbackUtil::languageString()},
            {"resolution", FeedbackUtil::resolutionString()},
            {"carrier", FeedbackUtil::carrierString()},
            {"access", FeedbackUtil::accessString()},
            {kFeedbackId, replyId.startsWith('C') ? replyId : 'C' + FeedbackUtil::uuidString()}};
}

} // namespace

FeedbackDataManager &FeedbackDataManager::sharedInstance() {
    static auto *manager = new FeedbackDataManager;
    return *manager;
}

FeedbackDataManager::FeedbackDataManager() = default;

std::optional<QVariantMap> FeedbackDataManager::baseInfomationForm() const {
    if (appKey.isEmpty())
        return std::nullopt;
    QVariantMap form{{"appkey", appKey},
                     {"os", FeedbackUtil::osString()},
                     {"oid", FeedbackUtil::sharedUDIDString()},
                     {"sdk_version", FeedbackUtil::sdkVersionString()},
                     {"sdk_type", FeedbackUtil::sdkTypeString()},
                     {"protocol_version", FeedbackUtil::protocolVersionString()},
                     {"app_version", FeedbackUtil::appVersionString()},
                     {"app_version_ext", FeedbackUtil::appShortVersionString()},
                     {"device_model", FeedbackUtil::deviceModelString()}};
    platform::insertIfPresent(form, "mac", FeedbackUtil::deviceMacAddressString());
    platform::insertIfPresent(form, "uid", uid);
    return form;
}

void FeedbackDataManager::requestWithUrl(const QString &url, const QByteArray &method,
                                         const QVariantMap &parameters,
                                         std::function<void(const Answer &)> done) {
    auto form = baseInfomationForm();
    if (!form) {
        return platform::callLater(
            [done] { done(failure(feedbackError(kErrorDomain, -1, "app key is nil"))); });
    }
    form->insert(parameters);
    m_queue.post([url, method, form = *form, done] {
        platform::HttpRequest request{.method = method, .url = url};
        if (method == "GET") {
            request.url += '?' + FeedbackUtil::getAsQueryParams(form);
        } else if (method == "POST") {
            request.headers.set("Content-Type",
                                "multipart/form-data; charset=utf-8; boundary=" + kBoundary);
            request.body = parseDictionaryData(form, kBoundary);
        }
        platform::sendHttp(std::move(request), nullptr,
                           [done](const auto &response) { done(readAnswer(response)); });
    });
}

void FeedbackDataManager::requestData(const QString &url, const QByteArray &method,
                                      const QByteArray &body,
                                      std::function<void(const Result<QByteArray> &)> done) {
    platform::sendHttp({.method = method, .url = url, .body = body}, this,
                       [done](const Result<platform::HttpResponse> &response) {
                           done(response.map([](const auto &whole) { return whole.body; }));
                       });
}

void FeedbackDataManager::synchronousRequestData(
    const QString &url, const QByteArray &method, const QByteArray &body,
    const std::function<void(const Result<QByteArray> &)> &done) {
    if (platform::isMainThread()) {
        if (done)
            done(failure(
                feedbackError(kErrorDomain, kCannotAsk, "synchronous request on the main thread")));
        return;
    }
    std::promise<Result<QByteArray>> answered;
    platform::sendHttp({.method = method, .url = url, .body = body}, nullptr,
                       [&answered](const Result<platform::HttpResponse> &response) {
                           answered.set_value(
                               response.map([](const auto &whole) { return whole.body; }));
                       });
    const Result<QByteArray> answer = answered.get_future().get();
    if (done)
        done(answer);
}

void FeedbackDataManager::checkUid(UidCheck done) {
    if (uid) {
        if (done)
            platform::callLater([done] { done(std::nullopt); });
        return;
    }
    fetchUidFromServerOnThread(std::move(done));
}

void FeedbackDataManager::fetchUidFromServerOnThread(UidCheck done) {
    if (!done)
        done = [](const MaybeError &) {};
    m_uidChecks.append(std::move(done));
    if (m_uidChecks.size() == 1)
        fetchUidFromServer();
}

void FeedbackDataManager::fetchUidFromServer() {
    const auto take = [this](const Answer &received) {
        const std::optional<QVariantMap> answer = received.value_or(std::nullopt);
        const QString given = answer ? textAt(dataOf(*answer), "uid") : QString();
        if (!given.isEmpty()) {
            uid = given;
            saveFeedbackBaseInfo();
        }
        MaybeError error;
        if (answer && statusOf(*answer) != kSuccess)
            error = userResult(*answer).error();
        else if (given.isEmpty())
            error = feedbackError(kUserErrorDomain, kNoUid, "Network error, uid is nil");
        for (const UidCheck &done : std::exchange(m_uidChecks, {}))
            done(error);
    };
    requestWithUrl(endpoint("/user/getuid"), "GET",
                   {{"resolution", FeedbackUtil::resolutionString()}}, take);
}

void FeedbackDataManager::updateUserInfo(const QVariantMap &information, Finish done) {
    const auto take = [this, done](const Answer &answer) {
        const auto result = answer.and_then(
            [](const auto &object) { return userResult(object.value_or(QVariantMap())); });
        if (userInformation)
            userInformation->insert(kIsFailed, !result);
        if (done)
            done(result);
    };
    requestWithUrl(endpoint("/user/update"), "POST",
                   {{"userinfo", FeedbackUtil::JSONFragment(information)}}, take);
}

void FeedbackDataManager::postFeedbackReply(const QVariantMap &form, Finish done) {
    awaitAnswer(textAt(form, kReplyId));
    saveFeedbackContent();
    m_posts.push_back({form, std::move(done)});
    if (m_posts.size() == 1)
        startPost();
}

void FeedbackDataManager::startPost() {
    checkUid([this](const MaybeError &error) {
        const QString replyId = textAt(m_posts.front().form, kReplyId);
        if (error) {
            markFailed(replyId);
            finishPost(failure(*error));
        } else if (appKey.isEmpty()) {
            // Nothing was sent, so it must not look delivered.
            markFailed(replyId);
            finishPost(failure(feedbackError(kErrorDomain, kCannotAsk, "app key is nil.")));
        } else {
            sendPost();
        }
    });
}

void FeedbackDataManager::sendPost() {
    QVariantMap form = m_posts.front().form;
    const QString replyId = textAt(form, kReplyId);
    form.insert(hasFeedbackId() ? QVariantMap{{kFeedbackId, *feedbackId}} : openingFields(replyId));
    requestWithUrl(endpoint(hasFeedbackId() ? "/feedback/reply/new" : "/feedback/new"), "POST",
                   form, [this, replyId](const Answer &answer) {
                       const auto result = conversationResult(answer);
                       if (result)
                           parseFeedbackPostResult(*result, replyId);
                       else
                           markFailed(replyId);
                       finishPost(result);
                   });
}

void FeedbackDataManager::finishPost(const Result<QVariantMap> &result) {
    const Finish done = std::move(m_posts.front().done);
    m_posts.pop_front();
    if (!m_posts.empty())
        startPost();
    if (done)
        done(result);
}

void FeedbackDataManager::parseFeedbackPostResult(const QVariantMap &answer,
                                                  const QString &replyId) {
    answered(replyId);
    const QVariantMap data = dataOf(answer);
    const QString answeredId = textAt(data, kFeedbackId);
    // A message that waited behind the first has a "C" id too, and its echo opens nothing.
    if (answeredId.startsWith('C') && !(hasFeedbackId() && answeredId == replyId)) {
        feedbackId = answeredId;
        saveFeedbackBaseInfo();
    }

    const auto record = findRecord(replyId);
    if (record == topicAndReplies.end())
        return;
    record->insert(kIsFailed, false);
    const qint64 time = platform::integerOf(data.value(kCreatedAt));
    if (!answeredId.isEmpty() && time > 0) {
        record->insert(kCreatedAt, time);
        std::rotate(record, record + 1, topicAndReplies.end());
    }
    saveFeedbackContent();
}

void FeedbackDataManager::markFailed(const QString &replyId) {
    answered(replyId);
    const auto record = findRecord(replyId);
    if (record == topicAndReplies.end())
        return;
    record->insert(kIsFailed, true);
    saveFeedbackContent();
}

Records::iterator FeedbackDataManager::findRecord(const QString &replyId) {
    return std::ranges::find(topicAndReplies, replyId,
                             [](const Record &record) { return textAt(record, kReplyId); });
}

QVariant FeedbackDataManager::lastFetchTime() const {
    if (const QVariant noted = getDataForKey(kLastFetchKey); noted.isValid())
        return noted;
    const auto latest =
        std::find_if(topicAndReplies.rbegin(), topicAndReplies.rend(), [](const Record &record) {
            return record.contains(kCreatedAt) && !platform::boolOf(record.value(kIsFailed));
        });
    return latest == topicAndReplies.rend() ? QVariant() : latest->value(kCreatedAt);
}

void FeedbackDataManager::fetchFeedbackReply(Finish done) {
    if (!hasFeedbackId()) {
        return platform::callLater([done] {
            done(failure(feedbackError(kErrorDomain, kCannotAsk, "no feedback id found, ignored")));
        });
    }
    theNewReplies.clear();
    QVariantMap parameters{{kFeedbackId, *feedbackId}};
    if (const QVariant since = lastFetchTime(); since.isValid())
        parameters.insert("updated_at", platform::integerOf(since));
    requestWithUrl(endpoint("/feedback/reply/show"), "GET", parameters,
                   [this, done](const Answer &answer) {
                       const auto result = conversationResult(answer);
                       if (result) {
                           mergeReplies(toRecords(dataOf(*result).value("result")));
                           if (!theNewReplies.isEmpty())
                               saveData(platform::nowMilliseconds(), kLastFetchKey);
                       }
                       done(result);
                   });
}

} // namespace feedback
