#include "app/network/current_network.h"

#include "platform/data/digest.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/net/network_state.h"
#include "platform/notifications.h"
#include "platform/settings.h"

namespace app {
namespace {

QByteArray beforeFirstZero(const QByteArray &bytes) {
    return bytes.constData();
}

} // namespace

QString md5(const QString &text) {
    return platform::md5HexOfText(text);
}

std::optional<QString> getCurrentWifiSSID() {
    const auto wifi = platform::currentWifi();
    const QByteArray bytes = wifi ? beforeFirstZero(*wifi->ssid) : QByteArray();
    if (bytes.isEmpty())
        return std::nullopt;
    return platform::decodeUtf8(bytes).value_or(QString::fromLatin1(bytes));
}

std::optional<Wifi> currentNetwork() {
    const std::optional<QString> ssid = getCurrentWifiSSID();
    if (!ssid)
        return std::nullopt;
    return Wifi{*ssid, md5("QB01-" + *ssid)};
}

platform::RawUrl profileAddress(const Wifi &network) {
    return platform::RawUrl(
        platform::serviceAddress("app/profile_service", "/ssid.php") + '?' +
        platform::encodeQuery({{"ssid", network.ssid}, {"sign", network.sign}}));
}

void startNotifier(platform::Reachability &reachability) {
    reachability.startNotifier([sender = &reachability](platform::ReachabilityFlags) {
        platform::postNotification(kReachabilityChanged, sender);
    });
}

} // namespace app
