#include "platform/net/cookie_store.h"

#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "platform/storage/keychain.h"
#include "platform/storage/user_defaults.h"

#include <QScopedValueRollback>

namespace platform {
namespace {

const QString kService = "Cookies";
const QString kAccount = "shared";
// Spares a user who has no cookies the request to unlock the keyring.
const QString kHasCookiesKey = "HasSavedCookies";

} // namespace

CookieStore &CookieStore::shared() {
    static auto *store = new CookieStore;
    return *store;
}

CookieStore::CookieStore() {
    if (!UserDefaults::standard().flag(kHasCookiesKey))
        return;
    const auto saved = readSecret(kService, kAccount).value_or(std::nullopt);
    QList<QNetworkCookie> cookies;
    for (const QByteArray &line : saved.value_or("").split('\n'))
        cookies += QNetworkCookie::parseCookies(line);
    setAllCookies(cookies);
}

bool CookieStore::insertCookie(const QNetworkCookie &cookie) {
    if (allCookies().contains(cookie))
        return true;
    // The base class deletes the cookie's older value first, which listeners should not hear of.
    const bool kept = [&] {
        const QScopedValueRollback replacing(m_replacing, true);
        return QNetworkCookieJar::insertCookie(cookie);
    }();
    saveSoon();
    if (kept)
        Q_EMIT inserted(cookie);
    else
        Q_EMIT deleted(cookie);
    return kept;
}

bool CookieStore::deleteCookie(const QNetworkCookie &cookie) {
    if (!QNetworkCookieJar::deleteCookie(cookie))
        return false;
    saveSoon();
    if (!m_replacing)
        Q_EMIT deleted(cookie);
    return true;
}

void CookieStore::saveSoon() {
    if (std::exchange(m_saveQueued, true))
        return;
    callLater([this] {
        static auto *queue = new SerialQueue("cookies");
        m_saveQueued = false;
        QByteArrayList lines;
        for (const QNetworkCookie &cookie : allCookies()) {
            if (!cookie.isSessionCookie())
                lines.append(cookie.toRawForm());
        }
        if (lines.isEmpty() && !UserDefaults::standard().flag(kHasCookiesKey))
            return;
        UserDefaults::standard().set(kHasCookiesKey, !lines.isEmpty());
        queue->post([lines] {
            if (const Result<void> saved = writeSecret(kService, kAccount, lines.join('\n'));
                !saved)
                log("quorbela: cannot save the cookies: " + saved.error().description());
        });
    });
}

} // namespace platform
