#include "wechat/metrics/shared_storage.h"

#include "platform/application/bundle.h"
#include "platform/data/text.h"
#include "platform/storage/keychain.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "wechat/metrics/config.h"

namespace wechat::metrics {

deviceid::SharedUDID &WXMetricsSharedUDID() {
    static auto *identifier = new deviceid::SharedUDID;
    return *identifier;
}

namespace WXMetricsKeyChain {

platform::SecretName getKeychainQuery(const QString &name) {
    return {.service = name, .account = name};
}

platform::Result<QVariant> load(const QString &name) {
    const platform::SecretName item = getKeychainQuery(name);
    return platform::readSecret(item.service, item.account, platform::WhenLocked::Fail)
        .map([&](const Bytes &secret) {
            if (!secret)
                return QVariant();
            const auto value = platform::unarchive(*secret);
            if (!value)
                WXMetricsDebugLog("Unarchive of " + name + " failed: not an archive");
            return value.value_or(QVariant());
        });
}

bool save(const QString &name, const QVariant &value) {
    const Bytes secret = platform::archive(value);
    const platform::SecretName item = getKeychainQuery(name);
    return secret &&
           platform::writeSecret(item.service, item.account, *secret, platform::WhenLocked::Fail);
}

bool remove(const QString &name) {
    const platform::SecretName item = getKeychainQuery(name);
    return platform::removeSecret(item.service, item.account, platform::WhenLocked::Fail)
        .has_value();
}

} // namespace WXMetricsKeyChain

namespace WXMetricsPasteboard {

QString getCompanyDomain() {
    const QStringList components = platform::mainBundle().identifier.split('.');
    if (components.size() == 1)
        return components.first();
    // An inner component that equals the last takes a dot with it too. Stored items have such
    // names, so this must stay.
    QString domain;
    for (const QString &component : components) {
        if (component == components.last())
            domain.chop(1);
        else
            domain += component + '.';
    }
    return domain;
}

bool set(const QString &type, const QString &value) {
    const auto board = platform::Pasteboard::named(getCompanyDomain());
    auto items = board.items();
    if (items.isEmpty())
        items.emplaceBack();
    items.first().insert(type, value.toUtf8());
    return board.setItems(items).has_value();
}

Text get(const QString &type) {
    const Bytes value = platform::Pasteboard::named(getCompanyDomain()).data(type);
    return value ? platform::decodeUtf8(*value) : std::nullopt;
}

} // namespace WXMetricsPasteboard
} // namespace wechat::metrics
