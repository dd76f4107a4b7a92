#include "analytics/social_analytics.h"

#include "analytics/config.h"
#include "analytics/util.h"
#include "codec/json_writer.h"
#include "platform/clock.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/net/http.h"
#include "platform/settings.h"

#include <deque>

namespace analytics {
namespace {

using Completion = AnalyticsSocialAnalytics::Completion;

constexpr int kMaxConcurrentReports = 2;
constexpr double kTimeoutSeconds = 10;

void logMissingPlatform() {
    platform::log("AnalyticsSocialAnalytics: 请提供分享平台名称");
}

platform::Result<QVariant> outcomeOf(const platform::Result<platform::HttpResponse> &reply) {
    if (!reply)
        return platform::failure(reply.error());
    if (!reply->isSuccess()) {
        platform::Error error = platform::urlError(platform::UrlError::BadServerResponse);
        error.userInfo.insert("statusCode", reply->status);
        return platform::failure(error);
    }
    return AnalyticsUtils::JSONValue(platform::decodeUtf8(reply->body)).value_or(QVariant());
}

class ReportQueue {
public:
    static ReportQueue &shared() {
        static auto &queue = *new ReportQueue;
        return queue;
    }

    void add(platform::HttpRequest request, Completion completion) {
        m_waiting.emplace_back(std::move(request), std::move(completion));
        startNext();
    }

private:
    void startNext() {
        if (m_waiting.empty() || m_running == kMaxConcurrentReports)
            return;
        auto [request, completion] = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        platform::sendHttp(request, nullptr, [this, done = completion](const auto &reply) {
            --m_running;
            startNext();
            done(outcomeOf(reply));
        });
    }

    std::deque<std::pair<platform::HttpRequest, Completion>> m_waiting;
    int m_running = 0;
};

/// Each value is a list, whose commas are the only ones that are not escaped.
using Query = QList<std::pair<QString, QStringList>>;

Query queryOf(const QStringList &platforms, const QStringList &users, const QStringList &posts,
              const std::optional<QString> &topic) {
    Query query{
        {"deviceid", {AnalyticsUtil::sharedUDIDString(), AnalyticsUtil::deviceMacAddressString()}},
        {"idtype", {"sharedudid", "mac"}},
        {"platform", platforms},
        {"channel", {"3"}},
        {"version", {AnalyticsUtil::sdkVersionString()}},
        {"usid", users}};
    if (posts != QStringList{QString()})
        query.append({"weiboid", posts});
    if (topic)
        query.append({"topic", {*topic}});
    query.append({"date", {QString::number(truncated(platform::now()))}});
    return query;
}

QString urlOf(const QString &appKey, const Query &query) {
    QStringList items;
    for (auto [name, values] : query) {
        for (QString &value : values)
            value = platform::percentEncode(value, "-._~:");
        items << name + '=' + AnalyticsSocialAnalytics::convertArrayToString(values);
    }
    const QString path = "/share/api/" + platform::percentEncode(appKey) + '/';
    return platform::serviceAddress("analytics/share_statistics", path) + '?' + items.join('&');
}

void logReport(const QString &appKey, const Query &query) {
    QVariantMap report{{"appKey", appKey}, {"mc", AnalyticsUtil::deviceMacAddressString()}};
    for (const auto &[name, values] : query)
        report.insert(name, name == "deviceid"
                                ? values.first()
                                : AnalyticsSocialAnalytics::convertArrayToString(values));
    report.remove("idtype");
    analyticsLog("(Social  Analytics) " + AnalyticsUtils::describe(report));
}

/// Empty when no post has parameters.
platform::Result<QByteArray> bodyOf(const QList<AnalyticsSocialWeibo> &weibos) {
    QVariantMap parameters;
    for (const AnalyticsSocialWeibo &weibo : weibos) {
        if (!weibo.param.isEmpty())
            parameters.insert(weibo.platformType, weibo.param);
    }
    if (parameters.isEmpty())
        return QByteArray();
    codec::JsonWriter writer;
    const auto json = writer.stringWithObject(parameters);
    if (!json)
        return platform::failure(writer.errorTrace().last());
    analyticsLog("(Social  Analytics param) " + *json);
    return "data=" + json->toUtf8();
}

// The report goes out whether or not anyone is left to hear of it.
Completion completionFor(QObject *context, Completion completion) {
    if (!completion)
        completion = [](const auto &) {};
    return context ? platform::guarded(context, completion) : completion;
}

} // namespace

AnalyticsSocialWeibo::AnalyticsSocialWeibo(QString platformType, QString weiboId, QString usid,
                                           QVariantMap param)
    : platformType(std::move(platformType)), weiboId(std::move(weiboId)), userId(std::move(usid)),
      param(std::move(param)) {
    if (this->platformType.isEmpty())
        logMissingPlatform();
}

QString AnalyticsSocialWeibo::description() const {
    QVariantMap fields{{"platformType", platformType}, {"weiboId", weiboId}, {"usid", userId}};
    fields.removeIf([](QVariantMap::iterator field) { return field->toString().isEmpty(); });
    if (!param.isEmpty())
        fields.insert("param", param);
    return AnalyticsUtils::describe(fields);
}

void AnalyticsSocialAnalytics::postWeiboCounts(const QList<AnalyticsSocialWeibo> &weibos,
                                               const QString &appKey,
                                               const std::optional<QString> &topic,
                                               QObject *context, Completion completion) {
    if (weibos.isEmpty()) {
        logMissingPlatform();
        return;
    }
    if (appKey.isEmpty()) {
        platform::log("AnalyticsSocialAnalytics: appKey 不能为空");
        return;
    }
    const auto body = bodyOf(weibos);
    if (!body) {
        platform::callLater([done = completionFor(context, std::move(completion)), body] {
            done(platform::failure(body.error()));
        });
        return;
    }
    QStringList platforms, users, posts;
    for (const AnalyticsSocialWeibo &weibo : weibos) {
        platforms << weibo.platformType;
        users << weibo.userId;
        posts << weibo.weiboId;
    }
    postPlatform(platforms, appKey, users, posts, topic, *body, context, std::move(completion));
}

void AnalyticsSocialAnalytics::postPlatform(const QStringList &platforms, const QString &appKey,
                                            const QStringList &users, const QStringList &weiboIds,
                                            const std::optional<QString> &topic,
                                            const QByteArray &paramData, QObject *context,
                                            Completion completion) {
    const Query query = queryOf(platforms, users, weiboIds, topic);
    logReport(appKey, query);
    platform::HttpRequest request{
        .url = urlOf(appKey, query), .body = paramData, .timeout = kTimeoutSeconds};
    if (!paramData.isEmpty()) {
        request.method = "POST";
        request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    }
    ReportQueue::shared().add(request, completionFor(context, std::move(completion)));
}

} // namespace analytics
