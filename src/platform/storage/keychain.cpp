#include "platform/storage/keychain.h"

#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QScopeGuard>

#include <libsecret/secret.h>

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
    explicit SecretServiceStore(SecretService *service) : m_service(service) {}

    // A keyring that does not exist yet counts too: making it asks for a password.
    bool isLocked() const override {
        SecretCollection *keyring = secret_collection_for_alias_sync(
            m_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
        if (!keyring)
            return true;
        const bool locked = secret_collection_get_locked(keyring);
        g_object_unref(keyring);
        return locked;
    }

    Result<std::optional<QByteArray>> read(const QString &service,
                                           const QString &account) override {
        GError *error = nullptr;
        gchar *text = secret_password_lookup_sync(&kSchema, nullptr, &error, "service",
                                                  qUtf8Printable(service), "account",
                                                  qUtf8Printable(account), nullptr);
        if (error)
            return taken(error);
        const auto secret = text ? decodeBase64(QString::fromUtf8(text)) : std::nullopt;
        secret_password_free(text);
        return secret;
    }

    Result<void> write(const QString &service, const QString &account,
                       const std::optional<QByteArray> &secret) override {
        GError *error = nullptr;
        if (secret) {
            secret_password_store_sync(
                &kSchema, SECRET_COLLECTION_DEFAULT, qUtf8Printable("Quorbela: " + service),
                secret->toBase64().constData(), nullptr, &error, "service", qUtf8Printable(service),
                "account", qUtf8Printable(account), nullptr);
        } else {
            secret_password_clear_sync(&kSchema, nullptr, &error, "service",
                                       qUtf8Printable(service), "account", qUtf8Printable(account),
                                       nullptr);
        }
        if (error)
            return taken(error);
        return {};
    }

    Result<QList<SecretName>> names() override {
        GError *error = nullptr;
        GList *items =
            secret_password_search_sync(&kSchema, SECRET_SEARCH_ALL, nullptr, &error, nullptr);
        if (error)
            return taken(error);
        QList<SecretName> names;
        for (GList *item = items; item; item = item->next) {
            GHashTable *attributes =
                secret_retrievable_get_attributes(SECRET_RETRIEVABLE(item->data));
            const auto value = [&](const char *key) {
                return QString::fromUtf8(
                    static_cast<const char *>(g_hash_table_lookup(attributes, key)));
            };
            names.append({value("service"), value("account")});
            g_hash_table_unref(attributes);
        }
        g_list_free_full(items, g_object_unref);
        return names;
    }

private:
    static constexpr SecretSchema kSchema = {
        "org.quorbela.Secret",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

    static tl::unexpected<Error> taken(GError *error) {
        const auto result = failure(kDomain, error->code, error->message);
        g_error_free(error);
        return result;
    }

    SecretService *const m_service;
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
/// which the windowing has loaded anyway: libsecret would bring up GIO's bus machinery, a megabyte
/// that stays for the rest of the process, only to find that there is none.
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
        if (auto *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr))
            return new SecretServiceStore(service);
        return new FileStore;
    }();
    return *store;
}

Result<Store *> usableStore(WhenLocked whenLocked) {
    if (whenLocked == WhenLocked::Fail && store().isLocked())
        return failure(kDomain, SECRET_ERROR_IS_LOCKED, "The keyring is locked.");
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
