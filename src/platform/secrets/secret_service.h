#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

/// The desktop's Secret Service through libsecret, which `platform` loads only once the session
/// bus has shown that a service is there: libsecret brings GIO and its bus machinery along, and
/// most starts read no secret. The module links none of our libraries, so only Qt's types and
/// plain data cross this line. Any thread.
namespace secrets {

struct Failure {
    int code = 0;
    QString message;
};

template <typename T>
struct Answer {
    T value{};
    /// Set when the service could not be asked; `value` is then empty.
    std::optional<Failure> failure;
};

/// libsecret's code for a locked keyring, which the module checks against its header.
constexpr int kLockedCode = 2;

/// The items of one schema, each named by a service and an account. Secrets are the service's
/// passwords, which are text.
class Service {
public:
    virtual ~Service() = default;

    /// A keyring that does not exist yet counts too: making it asks for a password.
    virtual bool isLocked() const = 0;
    /// Nothing when there is no such item.
    virtual Answer<std::optional<QByteArray>> read(const QString &service,
                                                   const QString &account) = 0;
    /// `label` names the item for the user. Nothing removes the item.
    virtual std::optional<Failure> write(const QString &service, const QString &account,
                                         const QString &label,
                                         const std::optional<QByteArray> &password) = 0;
    /// Pairs of service and account.
    virtual Answer<QList<std::pair<QString, QString>>> names() = 0;
};

constexpr char kModuleName[] = "secrets_module";
constexpr char kEntryName[] = "openSecretService";
/// Null when the service cannot be reached.
using ServiceFactory = Service *(*)();

} // namespace secrets
