#include "qq/net/api_base.h"

#include "platform/data/text.h"
#include "qq/core/api_log.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/tc_api_request.h"

#include <QRegularExpression>

#include <atomic>

namespace qq {
namespace {

using platform::insertIfPresent;

constexpr qint64 kPermissionMissing = 100030;

} // namespace

int APIBase::getApiBaseSeq() {
    static std::atomic_int counter = 1000;
    return ++counter;
}

Text APIBase::parsePermissionFromURL(const QString &url) {
    const QString bare = QString(url).remove(QRegularExpression(R"(^[/\s]+|[/\s]+$)"));
    return bare.contains('/') ? bare.section('/', -1) : Text();
}

APIBase::APIBase(Target target, QString httpMethod, QVariant userData, int seq)
    : m_target(std::move(target)), m_httpMethod(std::move(httpMethod)),
      m_userData(std::move(userData)), m_seq(seq),
      m_requestDelegate(std::make_shared<TencentRequestDelegate>()) {
    const auto relay = [this](const auto &progress) {
        return [this, progress](TencentRequest &, qint64 bytes, qint64 total, qint64 expected) {
            if (progress)
                progress(*this, bytes, total, expected);
        };
    };
    *m_requestDelegate = {
        .didLoad = [this](auto &, const auto &result, const auto &body) { didLoad(result, body); },
        .didFailWithError = [this](auto &, const auto &error) { didFail(error); },
        .didSendBodyData = relay(m_target.didSendBodyData),
        .didWriteData = relay(m_target.didWriteData)};
}

APIBase::~APIBase() {
    if (m_request)
        m_request->cancel();
    if (cgiRequest)
        cgiRequest->detach();
}

TencentRequest &APIBase::openUrl(const QString &url, const Text &token, const Text &openId,
                                 const Text &appId, QVariantMap params) {
    insertIfPresent(params, "access_token", token);
    insertIfPresent(params, "openid", openId);
    return open(url, appId, std::move(params));
}

TencentRequest &APIBase::openUrlBySkey(const QString &url, const Text &skey, const Text &uin,
                                       const Text &appId, QVariantMap params) {
    insertIfPresent(params, "skey", skey);
    insertIfPresent(params, "uin", uin);
    return open(url, appId, std::move(params));
}

void APIBase::cancel() {
    if (m_request)
        m_request->cancel();
    if (const auto request = std::exchange(cgiRequest, nullptr))
        request->reset();
}

TencentRequest &APIBase::open(const QString &url, const Text &appId, QVariantMap params) {
    if (params.contains("userData"))
        m_userData = params.take("userData");
    params.insert(toVariantMap(TcApiTool::SDKInfo()));
    params.insert("format", "json");
    insertIfPresent(params, "oauth_consumer_key", appId);

    m_request = TencentRequest::getRequestWithParams(std::move(params), m_httpMethod,
                                                     m_requestDelegate, url);
    m_request->connect();
    ++m_hasTriedCounts;
    return *m_request;
}

bool APIBase::retry() {
    if (m_hasTriedCounts >= m_needTriedCounts)
        return false;
    ++m_hasTriedCounts;
    m_request->connect();
    return true;
}

void APIBase::didLoad(const QVariant &result, const QByteArray &body) {
    const auto object = platform::valueAs<QVariantMap>(result);
    if (!object && retry())
        return;

    APIResponse response{.seq = m_seq,
                         .jsonResponse = object.value_or(QVariantMap()),
                         .message = serverText(body),
                         .userData = m_userData};
    if (response.jsonResponse.isEmpty()) {
        if (object)
            QQApiLog("received didLoad error");
        response.retCode = APIResponse::kFailed;
        response.errorMsg = "服务器返回内容不正确";
    }

    // From here on this object may be gone.
    const Target target = m_target;
    const Text permission = parsePermissionFromURL(m_request->url);
    const bool withheld = permission && response.serverCode() == kPermissionMissing &&
                          target.mayReportMissingPermission &&
                          !target.mayReportMissingPermission(*permission);
    if (!withheld && target.respond)
        target.respond(response);
    else if (target.forget)
        target.forget(response.seq);
}

void APIBase::didFail(const platform::Error &error) {
    QQApiLog("APIBase request didFailWithError");
    if (retry())
        return;
    if (const auto respond = m_target.respond)
        respond({.retCode = APIResponse::kFailed,
                 .seq = m_seq,
                 .errorMsg = error.description(),
                 .userData = m_userData});
}

} // namespace qq
