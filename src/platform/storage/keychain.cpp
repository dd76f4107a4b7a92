#include "platform/storage/keychain.h"

#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"

#include <libsecret/secret.h>

#include <mutex>

namespace platform {
namespace {

class Store {
public:
    virtual ~Store() = default;
    virtual Result<std::optional<QByteArray>> read(const QString &service,
                                                   const QString &account) = 0;
    /// Nothing removes the item.
    virtual Result<void> write(const QString &service, const QString &account,
                               const std::optional<QByteArray> &secret) = 0;
};

/// Secrets are stored in Base64, because the service's passwords are text.
class SecretServiceStore : public Store {
public:
    static bool isAvailable() {
        SecretService *service =
            secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
        if (service)
            g_object_unref(service);
        return service != nullptr;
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

private:
    static constexpr SecretSchema kSchema = {
        "org.quorbela.Secret",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

    static tl::unexpected<Error> taken(GError *error) {
        const auto result = failure("KeychainErrorDomain", error->code, error->message);
        g_error_free(error);
        return result;
    }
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

private:
    QVariantMap load() const {
        return readPropertyList(m_path, QMetaType::QVariantMap).value_or(QVariant()).toMap();
    }

    const QString m_path = dataDirectory() + "/keychain.plist";
    std::mutex m_mutex;
    bool m_warned = false;
};

Store &store() {
    static Store *store = SecretServiceStore::isAvailable()
                              ? static_cast<Store *>(new SecretServiceStore)
                              : new FileStore;
    return *store;
}

} // namespace

Result<std::optional<QByteArray>> readSecret(const QString &service, const QString &account) {
    return store().read(service, account);
}

Result<void> writeSecret(const QString &service, const QString &account, const QByteArray &secret) {
    return store().write(service, account, secret);
}

Result<void> removeSecret(const QString &service, const QString &account) {
    return store().write(service, account, std::nullopt);
}

} // namespace platform
