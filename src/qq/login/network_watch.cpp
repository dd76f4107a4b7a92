#include "qq/login/network_watch.h"

#include "platform/notifications.h"
#include "qq/core/tc_api_tool.h"
#include "qq/screens/alerts.h"

namespace qq {
namespace {

constexpr double kCheckSeconds = 1;

} // namespace

void showNoNetworkAlert() {
    static bool showing = false;
    if (!std::exchange(showing, true))
        showAlert("网络错误", "网络连接不可用。", "我知道啦", [] { showing = false; });
}

bool NetworkWatch::start() {
    stop();
    m_host = TCReachability::reachabilityWithHostName(portalHost());
    if (!m_host->isReachable())
        return false;

    m_timer.startRepeating(kCheckSeconds, [this] {
        if (!m_host->isReachable())
            showNoNetworkAlert();
    });
    platform::observe(kTCReachabilityChanged, this, [this](const platform::Notification &change) {
        if (change.sender != m_host.get() || m_host->isReachable())
            return;
        stop();
        showNoNetworkAlert();
    });
    m_host->startNotifier();
    return true;
}

void NetworkWatch::stop() {
    m_timer.stop();
    platform::stopObserving(this);
}

} // namespace qq
