#pragma once

#include "qq/core/api_response.h"
#include "qq/net/tencent_request.h"

namespace qq {

class TCAPIRequest;

/// One call of the OpenAPI or of a CGI. It adds the fields that every call carries, retries, and
/// makes an `APIResponse` of whatever happens. Destroying it ends the call. Main thread.
class APIBase {
public:
    static constexpr int kMaxTries = 3;

    /// Whom the call reports to. All are optional, and each may destroy the call.
    struct Target {
        std::function<void(const APIResponse &)> respond;
        /// Asked when the token lacks this permission. False withholds the answer.
        std::function<bool(const QString &permission)> mayReportMissingPermission;
        /// The call has ended without `respond`.
        std::function<void(int seq)> forget;
        std::function<void(APIBase &, qint64 bytes, qint64 total, qint64 expected)> didSendBodyData,
            didWriteData;
    };

    /// The next sequence number; the first of a process is 1001.
    static int getApiBaseSeq();
    /// The last part of an operation's URL, which is the permission that it needs.
    static Text parsePermissionFromURL(const QString &url);

    APIBase(Target target, QString httpMethod, QVariant userData = {}, int seq = getApiBaseSeq());
    ~APIBase();
    Q_DISABLE_COPY_MOVE(APIBase)

    /// Both send the call. A parameter "userData" is not sent, but comes back in the response.
    TencentRequest &openUrl(const QString &url, const Text &token, const Text &openId,
                            const Text &appId, QVariantMap params);
    TencentRequest &openUrlBySkey(const QString &url, const Text &skey, const Text &uin,
                                  const Text &appId, QVariantMap params);

    /// Nothing is reported afterwards.
    void cancel();

    int seq() const { return m_seq; }
    const QVariant &userData() const { return m_userData; }
    const QString &httpMethod() const { return m_httpMethod; }
    const Target &target() const { return m_target; }
    /// The exchange of the last try; null before the call is opened.
    TencentRequest *request() const { return m_request.get(); }
    /// The caller's; the call relays progress whenever its target takes it.
    bool allowProgress = false;

    /// How often the call may be sent in all: once unless set, and at most `kMaxTries`.
    int needTriedCounts() const { return m_needTriedCounts; }
    void setNeedTriedCounts(int count) { m_needTriedCounts = std::min(count, kMaxTries); }
    int hasTriedCounts() const { return m_hasTriedCounts; }

    /// The described request that this call serves, if any.
    std::shared_ptr<TCAPIRequest> cgiRequest;

private:
    TencentRequest &open(const QString &url, const Text &appId, QVariantMap params);
    bool retry();
    void didLoad(const QVariant &result, const QByteArray &body);
    void didFail(const platform::Error &error);

    const Target m_target;
    const QString m_httpMethod;
    QVariant m_userData;
    const int m_seq;
    int m_needTriedCounts = 1;
    int m_hasTriedCounts = 0;
    const std::shared_ptr<TencentRequestDelegate> m_requestDelegate;
    std::shared_ptr<TencentRequest> m_request;
};

} // namespace qq
