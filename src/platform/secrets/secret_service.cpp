#include "platform/secrets/secret_service.h"

#include <libsecret/secret.h>

namespace secrets {
namespace {

static_assert(kLockedCode == SECRET_ERROR_IS_LOCKED);

Failure taken(GError *error) {
    Failure failure{error->code, QString::fromUtf8(error->message)};
    g_error_free(error);
    return failure;
}

class LibsecretService : public Service {
public:
    explicit LibsecretService(SecretService *service) : m_service(service) {}

    bool isLocked() const override {
        SecretCollection *keyring = secret_collection_for_alias_sync(
            m_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
        if (!keyring)
            return true;
        const bool locked = secret_collection_get_locked(keyring);
        g_object_unref(keyring);
        return locked;
    }

    Answer<std::optional<QByteArray>> read(const QString &service,
                                           const QString &account) override {
        GError *error = nullptr;
        gchar *text = secret_password_lookup_sync(&kSchema, nullptr, &error, "service",
                                                  qUtf8Printable(service), "account",
                                                  qUtf8Printable(account), nullptr);
        if (error)
            return {.failure = taken(error)};
        Answer<std::optional<QByteArray>> answer;
        if (text)
            answer.value = QByteArray(text);
        secret_password_free(text);
        return answer;
    }

    std::optional<Failure> write(const QString &service, const QString &account,
                                 const QString &label,
                                 const std::optional<QByteArray> &password) override {
        GError *error = nullptr;
        if (password) {
            secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, qUtf8Printable(label),
                                       password->constData(), nullptr, &error, "service",
                                       qUtf8Printable(service), "account", qUtf8Printable(account),
                                       nullptr);
        } else {
            secret_password_clear_sync(&kSchema, nullptr, &error, "service",
                                       qUtf8Printable(service), "account", qUtf8Printable(account),
                                       nullptr);
        }
        if (error)
            return taken(error);
        return std::nullopt;
    }

    Answer<QList<std::pair<QString, QString>>> names() override {
        GError *error = nullptr;
        GList *items =
            secret_password_search_sync(&kSchema, SECRET_SEARCH_ALL, nullptr, &error, nullptr);
        if (error)
            return {.failure = taken(error)};
        Answer<QList<std::pair<QString, QString>>> answer;
        for (GList *item = items; item; item = item->next) {
            GHashTable *attributes =
                secret_retrievable_get_attributes(SECRET_RETRIEVABLE(item->data));
            const auto value = [&](const char *key) {
                return QString::fromUtf8(
                    static_cast<const char *>(g_hash_table_lookup(attributes, key)));
            };
            answer.value.append({value("service"), value("account")});
            g_hash_table_unref(attributes);
        }
        g_list_free_full(items, g_object_unref);
        return answer;
    }

private:
    static constexpr SecretSchema kSchema = {
        "org.quorbela.Secret",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

    SecretService *const m_service;
};

} // namespace
} // namespace secrets

extern "C" Q_DECL_EXPORT secrets::Service *openSecretService() {
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
    return service ? new secrets::LibsecretService(service) : nullptr;
}
