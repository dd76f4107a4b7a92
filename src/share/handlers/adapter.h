#pragma once

#include "share/sns_handler.h"

namespace share {

/// One login from its start to its one completion.
class Login {
public:
    Login(QString snsName, Completion completion);

    const QString &snsName() const { return m_snsName; }

    /// Only the first of these calls has an effect.
    void finish(const REZuzoviResponseEntity &entity);
    void fail();
    void cancel();
    /// `extra` joins the account's values in the entity's data.
    void succeed(const REZuzoviAccountEntity &account, std::any profile, std::any response,
                 const Text &message = {}, QVariantMap extra = {});

private:
    const QString m_snsName;
    Completion m_completion;
};

/// A platform's code for a failure is passed through, unless it would read as our success.
inline qint64 failureCode(qint64 platformCode) {
    return platformCode == kSuccess ? kFailure : platformCode;
}

/// What the three adapters do alike. Each waits for at most one share and one login; an answer that
/// it does not wait for changes nothing.
class Adapter : public REZuzoviSnsHandlerDelegate {
public:
    /// Shares the service's data. A share that is refused here ends without a delegate call.
    virtual void clickHandlerWithSnsName(const QString &snsName, views::ViewController *controller,
                                         const Service &service) = 0;

    bool handleOpenURL(const platform::RawUrl &url) override;

    /// A share on its way: the platform, the service that asked for it and the text it sends.
    struct Share {
        QString snsName;
        Service service;
        Text text;

        /// Counts a success, and tells the application.
        void finish(qint64 code, const Text &message, const std::any &response) const;
    };

protected:
    using LoginPointer = std::shared_ptr<Login>;

    static REZuzoviSnsHandler &handler() { return REZuzoviSnsHandler::shareInstance(); }

    /// Passes the URL to the platform's client.
    virtual bool giveToClient(const platform::RawUrl &url) = 0;

    /// A platform's handlers, which lead to this adapter.
    decltype(REZuzoviSnsPlatform::snsClickHandler) clickHandler(const QString &snsName);
    decltype(REZuzoviSnsPlatform::loginClickHandler) loginHandler(const QString &snsName);
    void takeLogins(const QString &snsName);
    static void hideAsNotInstalled(const QString &snsName);
    /// Inserts the name into the framework's list, unless it is there.
    static void insertName(qsizetype index, const QString &snsName);
    static void showAlert(const QString &title, const QString &message);

    /// Both name this adapter for the next URL. A login that still waits is cancelled.
    void awaitShare(Share share);
    LoginPointer awaitLogin(const QString &snsName, Completion completion);
    /// Both end the wait, and give nothing if there was none.
    std::optional<Share> takeShare();
    LoginPointer takeLogin();
    bool awaitsLogin() const { return m_login != nullptr; }
    /// For a login that did not start. The client may have reported that already.
    void abandon(const LoginPointer &login);

private:
    std::optional<Share> m_share;
    LoginPointer m_login;
};

} // namespace share
