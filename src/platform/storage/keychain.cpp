#include "platform/storage/keychain.h"

#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/modules/secrets.h"
#include "platform/secrets/secret_service.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QScopeGuard>

#include <memory>
#include <mutex>

namespace platform {
namespace {

const QString kDomain = "KeychainErrorDomain";

class Store {
public:
    virtual ~Store() = default;
    virtual bool isLocked() const { return false; }
    virtual Result<std::optional<QByteArray>> read(const QString &service,
                                                   const QString &account) = 0;
    /// Nothing removes the item.
    virtual Result<void> write(const QString &service, const QString &account,
                               const std::optional<QByteArray> &secret) = 0;
    virtual Result<QList<SecretName>> names() = 0;
};

/// Secrets are stored in Base64, because the service's passwords are text.
class SecretServiceStore : public Store {
public:
    explicit SecretServiceStore(std::unique_ptr<secrets::Service> service)
        : m_service(std::move(service)) {}

    bool isLocked() const override { return m_service->isLocked(); }

    Result<std::optional<QByteArray>> read(const QString &service,
                                           const QString &account) override {
        auto [text, problem] = m_service->read(service, account);
        if (problem)
            return failed(*problem);
        return text ? decodeBase64(QString::fromUtf8(*text)) : std::nullopt;
    }

    Result<void> write(const QString &service, const QString &account,
                       const std::optional<QByteArray> &secret) override {
        const std::optional<QByteArray> text =
            secret ? std::optional(secret->toBase64()) : std::nullopt;
        if (const auto problem = m_service->write(service, account, "Quorbela: " + service, text))
            return failed(*problem);
        return {};
    }

    Result<QList<SecretName>> names() override {
        const auto [pairs, problem] = m_service->names();
        if (problem)
            return failed(*problem);
        QList<SecretName> names;
        for (const auto &[service, account] : pairs)
            names.append({service, account});
        return names;
    }

private:
    static tl::unexpected<Error> failed(const secrets::Failure &problem) {
        return failure(kDomain, problem.code, problem.message);
    }

    const std::unique_ptr<secrets::Service> m_service;
};

/// A property list from service to account to secret.
class FileStore : public Store {
public:
    Result<std::optional<QByteArray>> read(const QString &service,
                                           const QString &account) override {
        const std::lock_guard lock(m_mutex);
        return valueAs<QByteArray>(load().value(service).toMap().value(account));
    }

    Result<void> write(const QString &service, const QString &account,
                       const std::optional<QByteArray> &secret) override {
        const std::lock_guard lock(m_mutex);
        QVariantMap services = load();
        QVariantMap accounts = services.value(service).toMap();
        if (secret)
            accounts.insert(account, *secret);
        else if (accounts.remove(account) == 0)
            return {};
        if (!std::exchange(m_warned, true))
            log("quorbela: there is no Secret Service, so secrets are kept unencrypted in the "
                "owner-only file " +
                m_path);
        services.insert(service, accounts);
        return writePropertyList(m_path, services);
    }

    Result<QList<SecretName>> names() override {
        const std::lock_guard lock(m_mutex);
        QList<SecretName> names;
        const QVariantMap services = load();
        for (const auto &[service, accounts] : services.asKeyValueRange()) {
            for (const QString &account : accounts.toMap().keys())
                names.append({service, account});
        }
        return names;
    }

private:
    QVariantMap load() const {
        return readPropertyList(m_path, QMetaType::QVariantMap).value_or(QVariant()).toMap();
    }

    const QString m_path = dataDirectory() + "/keychain.plist";
    std::mutex m_mutex;
    bool m_warned = false;
};

/// Whether the session bus has a Secret Service or can start one. Asked through Qt's bus library,
/// which the windowing has loaded anyway: the module with libsecret would bring GIO and its bus
/// machinery, a megabyte and more that stays for the rest of the process, only to find that there
/// is none.
bool mayHaveSecretService() {
    const QString connection = "quorbela-keychain";
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connection); });
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
    if (!bus.isConnected())
        return false;
    const QString name = "org.freedesktop.secrets";
    QDBusConnectionInterface *names = bus.interface();
    return names->isServiceRegistered(name).value() ||
           names->activatableServiceNames().value().contains(name);
}

Store &store() {
    static Store *store = []() -> Store * {
        if (!mayHaveSecretService())
            return new FileStore;
        if (std::unique_ptr<secrets::Service> service = openSecretService())
            return new SecretServiceStore(std::move(service));
        return new FileStore;
    }();
    return *store;
}

Result<Store *> usableStore(WhenLocked whenLocked) {
    if (whenLocked == WhenLocked::Fail && store().isLocked())
        return failure(kDomain, secrets::kLockedCode, "The keyring is locked.");
    return &store();
}

} // namespace

Result<std::optional<QByteArray>> readSecret(const QString &service, const QString &account,
                                             WhenLocked whenLocked) {
    return usableStore(whenLocked).and_then([&](Store *store) {
        return store->read(service, account);
    });
}

Result<void> writeSecret(const QString &service, const QString &account, const QByteArray &secret,
                         WhenLocked whenLocked) {
    return usableStore(whenLocked).and_then([&](Store *store) {
        return store->write(service, account, secret);
    });
}

Result<QList<SecretName>> secretNames() {
    return store().names();
}

Result<void> removeSecret(const QString &service, const QString &account, WhenLocked whenLocked) {
    return usableStore(whenLocked).and_then([&](Store *store) {
        return store->write(service, account, std::nullopt);
    });
}

} // namespace platform
