#include "qq/login/network_watch.h"

#include "platform/notifications.h"
#include "platform/views/alert.h"
#include "qq/core/tc_api_tool.h"

namespace qq {
namespace {

constexpr double kCheckSeconds = 1;

} // namespace

void showNoNetworkAlert() {
    static QPointer<views::Alert> alert;
    if (!alert)
        alert = views::showNotice("网络错误", "网络连接不可用。", "我知道啦");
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
