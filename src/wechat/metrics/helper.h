#pragma once

#include "wechat/metrics/records.h"
#include "wechat/metrics/wire.h"

/// What events say of the device and the user. Any thread.
namespace wechat::metrics::WXMetricsHelper {

/// The coding of what the service is sent.
using metrics::ChiperRC4;
using metrics::getJson;
using metrics::GUnzip;
using metrics::GZip;

/// Collected at the first call, which asks the keychain.
const WXMetricsEnv &getEnv();

/// The user, with the type brought up to date and saved. The first call reads the store.
WXMetricsUser getUser();

/// Whether reporting is allowed: not before the start, nor after the service has forbidden it.
bool checkMetricsEnable();
void setMetricsEnableFlag(bool enabled);

/// The number of the last event.
quint64 currentIndex();
/// Refuses 0.
void setCurrentIndex(quint64 index);
/// Counts on from where the last launch stopped. Only the first call asks the keychain.
void restoreIndex();
/// The number for a new event.
quint64 nextIndex();
void saveIndex();

/// As "0A:1B:2C:3D:4E:5F", or the text that the service takes for a device without one.
QString getMacAddress();
bool isWiFiAvailable();
/// The JSON text of the Wi-Fi network's name and access point.
QString fetchSSIDInfo();
/// "WIFI" or "CellNetwork"; nothing without a network.
Text networkKind();

/// The device id and the push token in the company domain's keychain item.
Text getSharedUDID();
void saveSharedUDID(const QString &id);
Text getXGDeviceToken();

/// The push token on the company domain's pasteboard; "0" without one.
QString getMid();
void saveMid(const QString &mid);

} // namespace wechat::metrics::WXMetricsHelper
