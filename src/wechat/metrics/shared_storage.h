#pragma once

#include "deviceid/shared_udid.h"
#include "platform/error.h"
#include "platform/storage/keychain.h"
#include "wechat/text.h"

/// The values that outlast the application, or that its maker's other applications read.
namespace wechat::metrics {

/// The module's view of the identifier that the device's applications share.
deviceid::SharedUDID &WXMetricsSharedUDID();

/// Keychain items that each hold one archived value. Any thread.
namespace WXMetricsKeyChain {

/// The item of that name: its service and its account are both the name.
platform::SecretName getKeychainQuery(const QString &name);
/// An invalid value for an item that is missing or damaged; an error if the keychain is shut.
platform::Result<QVariant> load(const QString &name);
bool save(const QString &name, const QVariant &value);
bool remove(const QString &name);

} // namespace WXMetricsKeyChain

/// The pasteboard that is named after the company domain. Any thread.
namespace WXMetricsPasteboard {

/// The bundle identifier less its last component: "com.example" for "com.example.app".
QString getCompanyDomain();

/// Values of other types stay.
bool set(const QString &type, const QString &value);
Text get(const QString &type);

} // namespace WXMetricsPasteboard
} // namespace wechat::metrics
