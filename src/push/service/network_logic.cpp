#include "push/service/network_logic.h"

#include "platform/clock.h"
#include "platform/data/text.h"
#include "platform/settings.h"
#include "push/installation.h"
#include "push/service/request_queue.h"
#include "push/store/core_data.h"
#include "push/utils.h"

namespace push {
namespace {

using platform::failure;

/// A tag request's path and the texts with which it is logged.
struct TagOperation {
    const char *path;
    /// Null for a request that sends no tags.
    const char *badTags;
    const char *noToken;
    const char *param;
    const char *ok;
    const char *error;
};

constexpr TagOperation kGetTags{"/tag/get",
                                nullptr,
                                "getTags error token nil",
                                "get tags param [%1]",
                                "get tags ok [%1] remainNumber [%2]!",
                                "get tags error[%1] object[%2]!"};
constexpr TagOperation kAddTag{
    "/tag/add",           "add tag[%1] error tag error",        "add tag[%1] error token nil",
    "add tag param [%1]", "add tag ok [%1] remainNumber [%2]!", "add tag error[%1] object[%2]!"};
constexpr TagOperation kRemoveTag{"/tag/delete",
                                  "removeTag tag[%1] error",
                                  "removeTag tag[%1] error token nil",
                                  "remove tags param [%1]",
                                  "remove tag ok [%1] remainNumber [%2]!",
                                  "remove tag error[%1] object[%2]!"};
constexpr TagOperation kRemoveAllTags{"/tag/reset",
                                      nullptr,
                                      "removeAllTags error token nil",
                                      "reset tags param [%1]",
                                      "remove all tags ok [%1] remainNumber[%2]!",
                                      "remove all tags error[%1] object[%2]!"};

/// Likewise for an alias request.
struct AliasOperation {
    const char *path;
    const char *name;
    const char *param;
};

constexpr AliasOperation kAddAlias{"/alias", "addAlias", "add alias param [%1]"};
constexpr AliasOperation kRemoveAlias{"/alias/delete", "removeAlias", "remove alias param [%1]"};

PushCoreData &store() {
    return PushCoreData::sharedInstance();
}

std::optional<QString> deviceToken() {
    return PushInstallation::currentInstallation().deviceToken();
}

QString endpoint(const QString &path) {
    return platform::serviceAddress("push/service", path);
}

/// What every request carries.
QVariantMap bodyAt(std::optional<double> ts) {
    const PushInstallation &installation = PushInstallation::currentInstallation();
    QVariantMap body{{"header", installation.headerDictionaryWithTs(ts, store().location())}};
    platform::insertIfPresent(body, "device_token", deviceToken());
    return body;
}

void send(const QString &url, const QVariantMap &body, std::function<void(const Reply &)> done) {
    RequestQueue::shared().add(
        {[url, body] { return PushTools::requestWithUrl(url, body); }, std::move(done)});
}

template <typename Callback, typename Outcome>
void respond(const Callback &response, const Outcome &outcome) {
    if (response)
        response(outcome);
}

platform::Result<QVariant> resultOf(const Reply &reply) {
    if (reply.error)
        return failure(*reply.error);
    return reply.result;
}

/// A location that the host has set since `sent` went out has yet to be reported.
void forgetLocation(const std::optional<Location> &sent) {
    if (store().location() == sent)
        store().clearLocation();
}

void storePolicies(const QVariant &result) {
    const qint64 launch = PushUtils::getIntergerFromDictionary(result, "launch_policy");
    if (launch >= 0 && launch <= qint64(ReportPolicy::Always))
        store().setReportPolicy(ReportPolicy(launch));
    const qint64 tag = PushUtils::getIntergerFromDictionary(result, "tag_policy");
    if (tag >= 0 && tag <= qint64(TagPolicy::Off))
        store().setTagPolicy(TagPolicy(tag));
}

/// One click report. It reads the cache only when its turn has come, since the reports before it
/// change that.
class ClickReport {
public:
    ClickReport(QString msgId, std::optional<double> ts) : m_msgId(std::move(msgId)), m_ts(ts) {}

    std::optional<platform::HttpRequest> prepare() {
        // In one job on the cache's queue, so that the copy that the success will drop is the
        // cache that the report carries, whatever is saved meanwhile. The wait is short: nothing
        // there waits for the main thread or the network.
        QVariantList actions = store().msgCacheQueue().run([this] {
            m_cache = store().msgCache();
            return store().cacheMsgsArrayExceptMsgId(isClick() ? m_msgId : QString());
        });
        m_location = store().location();
        if (isEmpty())
            return std::nullopt;
        if (isClick())
            actions.append(clickAction(m_msgId, *m_ts));
        QVariantMap body = bodyAt(m_ts);
        body.insert("actions", actions);
        outLog("click param [%1]", body);
        return PushTools::requestWithUrl(endpoint("/push_logs"), body);
    }

    void conclude(const Reply &reply) const {
        if (isEmpty())
            return;
        record(reply);
        // What the report leaves is on the disk before its caller hears of it.
        store().sync();
    }

private:
    void record(const Reply &reply) const {
        const QVariant loggedId = m_msgId.isEmpty() ? QVariant() : m_msgId;
        if (reply.error) {
            outLog("click error [%1] for msgid [%2] object[%3]!", reply.error, loggedId,
                   reply.result);
            if (isClick())
                store().saveMsgId(m_msgId, m_ts);
            return;
        }
        outLog("click ok for msgid [%1]!", loggedId);
        store().removeCacheMsgs(m_cache);
        forgetLocation(m_location);
    }

    bool isClick() const { return !m_msgId.isEmpty() && m_ts; }
    bool isEmpty() const { return !isClick() && m_cache.count() == 0; }

    const QString m_msgId;
    const std::optional<double> m_ts;
    HashArray m_cache;
    std::optional<Location> m_location;
};

/// The body of a tag request, or why it cannot be sent.
platform::Result<QVariantMap> tagBody(const TagOperation &operation, const QVariant &tags) {
    QVariantMap body;
    if (operation.badTags) {
        const QString text = PushTools::getStringWithTags(tags).value_or(QString());
        if (text.isEmpty()) {
            outLog(operation.badTags, tags);
            return failure(PushTools::errorWithType(ErrorType::BadArgument));
        }
        body.insert("tags", text);
    }
    if (!deviceToken()) {
        operation.badTags ? outLog(operation.noToken, tags) : outLog(operation.noToken);
        return failure(PushTools::errorWithType(ErrorType::NoDeviceToken));
    }
    if (store().tagPolicy() == TagPolicy::Off) {
        outLog("getTags error for server set shutdown");
        return failure(PushTools::errorWithType(ErrorType::TagsSwitchedOff));
    }
    body.insert(bodyAt(platform::now()));
    return body;
}

TagChange tagOutcome(const TagOperation &operation, const Reply &reply) {
    const qint64 remain = PushUtils::integerIn(reply.result, "remain").value_or(kUnknownRemain);
    if (!reply.error) {
        outLog(operation.ok, reply.result, remain);
        return {reply.result, remain, std::nullopt};
    }
    outLog(operation.error, reply.error, reply.result);
    if (&operation == &kAddTag &&
        PushUtils::getStringFromDictionary(reply.result, "success") == "fail")
        return {reply.result, remain, reply.error};
    return {.error = reply.error};
}

void sendTags(const TagOperation &operation, const QVariant &tags,
              const TagChangeResponse &response) {
    const auto body = tagBody(operation, tags);
    if (!body)
        return respond(response, TagChange{.error = body.error()});
    outLog(operation.param, *body);
    send(endpoint(operation.path), *body, [&operation, response](const Reply &reply) {
        if (response)
            response(tagOutcome(operation, reply));
    });
}

void sendAlias(const AliasOperation &operation, const QString &name, const QString &type,
               const Response &response) {
    if (type.isEmpty())
        outLog("warning: type is nil");
    if (name.isEmpty()) {
        outLog("error:name is nil");
        return respond(response, failure(PushTools::errorWithType(ErrorType::BadArgument)));
    }
    if (!deviceToken()) {
        outLog("%1 error token nil", operation.name);
        return respond(response, failure(PushTools::errorWithType(ErrorType::NoDeviceToken)));
    }
    QVariantMap body = bodyAt(platform::now());
    body.insert({{"alias", name}, {"type", type.isEmpty() ? "NONE" : type}});
    outLog(operation.param, body);
    send(endpoint(operation.path), body, [&operation, name, type, response](const Reply &reply) {
        if (reply.error)
            outLog("%1 error for name [%2] type [%3]![%4]", operation.name, name, type,
                   reply.error);
        else
            outLog("%1 ok for name [%2] type [%3]!", operation.name, name, type);
        respond(response, resultOf(reply));
    });
}

} // namespace

void PushNetworkLogic::post(const QString &url, const QVariantMap &parameters,
                            const Response &response) {
    if (url.isEmpty() || parameters.isEmpty())
        return outLog("url or parameters nil");
    send(url, parameters, [response](const Reply &reply) { respond(response, resultOf(reply)); });
}

void PushNetworkLogic::sendToken(const QByteArray &token, bool isRegister) {
    const QVariantMap body = bodyAt(platform::now());
    outLog("register param [%1]", body);
    post(endpoint(isRegister ? "/register" : "/launch"), body,
         [token, isRegister, body, location = store().location()](const auto &result) {
             if (!result)
                 return outLog("register error [%1] object[%2]", result.error(), QVariant());
             outLog("register ok for token [%1]!", body.value("device_token"));
             if (isRegister)
                 store().setToken(token);
             storePolicies(*result);
             forgetLocation(location);
             store().updateRegisterSendedDate();
         });
}

void PushNetworkLogic::sendClickMsgId(const QString &msgId, std::optional<double> ts,
                                      const std::function<void()> &finish) {
    const auto report = std::make_shared<ClickReport>(msgId, ts);
    const auto done = [report, finish](const Reply &reply) {
        report->conclude(reply);
        if (finish)
            finish();
    };
    RequestQueue::shared().add({[report] { return report->prepare(); }, done});
}

void PushNetworkLogic::getTags(const TagListResponse &response) {
    if (!response)
        return sendTags(kGetTags, {}, {});
    sendTags(kGetTags, {}, [response](const TagChange &outcome) {
        if (outcome.error)
            return response(failure(*outcome.error));
        const QStringList tags = PushTools::getTagsWithString(
            PushUtils::getStringFromDictionary(outcome.result, "tags"));
        response(TagList{{tags.begin(), tags.end()}, outcome.remain});
    });
}

void PushNetworkLogic::addTag(const QVariant &tags, const TagChangeResponse &response) {
    sendTags(kAddTag, tags, response);
}

void PushNetworkLogic::removeTag(const QVariant &tags, const TagChangeResponse &response) {
    sendTags(kRemoveTag, tags, response);
}

void PushNetworkLogic::removeAllTags(const TagChangeResponse &response) {
    sendTags(kRemoveAllTags, {}, response);
}

void PushNetworkLogic::addAlias(const QString &name, const QString &type,
                                const Response &response) {
    sendAlias(kAddAlias, name, type, response);
}

void PushNetworkLogic::removeAlias(const QString &name, const QString &type,
                                   const Response &response) {
    sendAlias(kRemoveAlias, name, type, response);
}

} // namespace push
