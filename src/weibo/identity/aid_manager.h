#pragma once

#include "weibo/api/http_request.h"
#include "weibo/transport/host_app.h"

namespace weibo {

/// Carries the identifier under "aid".
inline const QString kGetAidSucessNotification =
    QStringLiteral("kWeiboClientGetAidSucessNotification");
/// Carries the `platform::Error` under "error".
inline const QString kGetAidFailNotification = QStringLiteral("kWeiboClientGetAidFailNotification");

/// Fetches the "aid", the identifier that the service gives each installation, and keeps it in the
/// defaults. Main thread, unless a call says otherwise.
class WBAidManager : public WBHttpRequestDelegate {
public:
    enum class Status { Unknown = 0, Fetching = 1, Known = 2 };

    /// Any thread, as are the five calls below.
    static WBAidManager &sharedInstance();

    static Text aid();
    static Text sub();
    /// Both ignore an absent value.
    static void setAid(const Text &aid);
    static void setSub(const Text &sub);
    /// The aid. Without one it starts a fetch that is not retried.
    Text advertisementIdentifier();

    Status aidStatus() const { return m_status; }
    const std::optional<WeiboHostApp> &app() const { return m_app; }

    void fetchAidIfNeededWithApp(const std::optional<WeiboHostApp> &app);
    /// Does nothing while one is under way or the aid is known. With `retry`, a failure is followed
    /// at once by up to three more attempts.
    void fetchAid(bool retry);
    /// Tries again after a failure, up to three times in a row; the fourth call tries nothing and
    /// starts the count afresh.
    void retryFetchAidSinceErrorHappened();

    /// The device's encrypted fingerprint; nothing without the service's certificate.
    static Text generateMFPString();

private:
    WBAidManager();

    void didFinishLoadingWithResult(WBHttpRequest &request, const QString &result) override;
    void didFailWithError(WBHttpRequest &request, const platform::Error &error) override;
    void endWithoutAid(const platform::Error &error);

    Status m_status;
    std::optional<WeiboHostApp> m_app;
    int m_retries = 0;
};

} // namespace weibo
