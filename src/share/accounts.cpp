#include "share/accounts.h"

#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/storage/keychain.h"
#include "platform/storage/property_list.h"
#include "platform/storage/user_defaults.h"

#include <span>

namespace share {
namespace {

using Account = REZuzoviAccountEntity;
using Field = std::pair<const char *, QString Account::*>;
using platform::UserDefaults;

const QString kDefaultsKey = "REZuzoviSnsAccounts";
const QString kKeychainService = "REZuzoviSnsAccounts";
const QString kExpirationKey = "expirationDate";

constexpr Field kOpenFields[] = {{"username", &Account::userName},
                                 {"usid", &Account::usid},
                                 {"openId", &Account::openId},
                                 {"unionId", &Account::unionId},
                                 {"iconURL", &Account::iconURL}};
constexpr Field kSecretFields[] = {{"accessToken", &Account::accessToken},
                                   {"refreshToken", &Account::refreshToken}};

QVariantMap toMap(const Account &account, std::span<const Field> fields) {
    QVariantMap map;
    for (const auto &[key, member] : fields)
        map.insert(key, account.*member);
    return map;
}

void fill(Account &account, std::span<const Field> fields, const QVariantMap &map) {
    for (const auto &[key, member] : fields)
        account.*member = map.value(key).toString();
}

QVariantMap storedAccounts() {
    return UserDefaults::standard().value(kDefaultsKey).toMap();
}

QMap<QString, Account> load() {
    QMap<QString, Account> accounts;
    const QVariantMap stored = storedAccounts();
    for (const auto &[name, values] : stored.asKeyValueRange()) {
        // Without its tokens an account is of no use, and the user has to log in again.
        const auto bytes = platform::readSecret(kKeychainService, name).value_or(std::nullopt);
        const auto tokens = bytes ? platform::parsePropertyList(*bytes) : std::nullopt;
        if (!tokens)
            continue;
        Account &account = accounts[name] = {.platformName = name};
        fill(account, kOpenFields, values.toMap());
        fill(account, kSecretFields, tokens->toMap());
        account.expirationDate = platform::valueAs<QDateTime>(values.toMap().value(kExpirationKey));
    }
    return accounts;
}

QMap<QString, Account> &accounts() {
    static auto *accounts = new QMap<QString, Account>(load());
    return *accounts;
}

platform::Result<void> store(const QVariantMap &stored) {
    UserDefaults::standard().set(kDefaultsKey, stored);
    return UserDefaults::standard().synchronize();
}

void report(const QString &platformName, const platform::Result<void> &outcome) {
    if (!outcome)
        platform::log("share: cannot save the " + platformName +
                      " account: " + outcome.error().description());
}

void save(const QString &name, const Account &account) {
    QVariantMap values = toMap(account, kOpenFields);
    platform::insertIfPresent(values, kExpirationKey, account.expirationDate);
    QVariantMap stored = storedAccounts();
    stored.insert(name, values);
    const QByteArray tokens = *platform::serializePropertyList(toMap(account, kSecretFields));
    report(name, platform::writeSecret(kKeychainService, name, tokens).and_then([&] {
        return store(stored);
    }));
}

void forget(const QString &name) {
    QVariantMap stored = storedAccounts();
    stored.remove(name);
    report(name, store(stored));
    report(name, platform::removeSecret(kKeychainService, name));
}

} // namespace

ZOZOdodAzedevo &ZOZOdodAzedevo::shareInstance() {
    static auto *store = new ZOZOdodAzedevo;
    return *store;
}

const QMap<QString, Account> &ZOZOdodAzedevo::snsAccountDictionary() const {
    return accounts();
}

void ZOZOdodAzedevo::setSnsAccountDictionary(const QMap<QString, Account> &changed) {
    const QMap<QString, Account> before = std::exchange(accounts(), changed);
    for (const QString &name : before.keys()) {
        if (!changed.contains(name))
            forget(name);
    }
    for (const auto &[name, account] : changed.asKeyValueRange()) {
        if (before.value(name) != account || !before.contains(name))
            save(name, account);
    }
}

const QMap<QString, Account> &REZuzoviAccountManager::socialAccountDictionary() {
    return ZOZOdodAzedevo::shareInstance().snsAccountDictionary();
}

void REZuzoviAccountManager::setSnsAccount(const Account &account) {
    QMap<QString, Account> changed = socialAccountDictionary();
    changed.insert(account.platformName, account);
    ZOZOdodAzedevo::shareInstance().setSnsAccountDictionary(changed);
}

void REZuzoviAccountManager::removeSnsAccount(const QString &platformName) {
    QMap<QString, Account> changed = socialAccountDictionary();
    changed.remove(platformName);
    ZOZOdodAzedevo::shareInstance().setSnsAccountDictionary(changed);
}

} // namespace share
