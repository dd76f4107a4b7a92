#pragma once

#include "share/share_data.h"

#include <QDateTime>

namespace share {

/// The user's account at one platform.
struct REZuzoviAccountEntity {
    QString platformName;
    QString userName;
    QString usid;
    QString openId;
    QString unionId;
    QString iconURL;
    QString accessToken;
    QString refreshToken;
    std::optional<QDateTime> expirationDate;

    bool operator==(const REZuzoviAccountEntity &) const = default;
};

/// The accounts, one to a platform. Their tokens are kept in the keychain and the rest in the user
/// defaults. An account that cannot be saved is logged, and lasts for this run.
class ZOZOdodAzedevo {
public:
    static ZOZOdodAzedevo &shareInstance();

    /// By platform name.
    const QMap<QString, REZuzoviAccountEntity> &snsAccountDictionary() const;
    /// Saves the accounts that are new or have changed, and forgets those that are left out.
    void setSnsAccountDictionary(const QMap<QString, REZuzoviAccountEntity> &accounts);

private:
    ZOZOdodAzedevo() = default;
};

/// The accounts one at a time, through the store.
namespace REZuzoviAccountManager {

/// By platform name.
const QMap<QString, REZuzoviAccountEntity> &socialAccountDictionary();
void setSnsAccount(const REZuzoviAccountEntity &account);
void removeSnsAccount(const QString &platformName);

} // namespace REZuzoviAccountManager
} // namespace share
