#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace platform {

/// The cookies of HTTP requests and web views alike. Those that outlast the session can log a user
/// in, so they are kept in the keychain. Main thread.
class CookieStore : public QNetworkCookieJar {
    Q_OBJECT

public:
    static CookieStore &shared();

    using QNetworkCookieJar::allCookies;
    bool insertCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;

Q_SIGNALS:
    void inserted(const QNetworkCookie &cookie);
    void deleted(const QNetworkCookie &cookie);

private:
    CookieStore();
    void saveSoon();

    bool m_saveQueued = false;
    bool m_replacing = false;
};

} // namespace platform
