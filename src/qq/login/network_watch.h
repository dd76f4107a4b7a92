#pragma once

#include "platform/clock.h"
#include "qq/net/tc_reachability.h"

namespace qq {

/// Says that there is no network, unless that is on the screen already.
void showNoNetworkAlert();

/// Shows that alert when QQ's host stops being reachable while a login page is open. Main thread.
class NetworkWatch : public QObject {
public:
    /// False, and nothing is watched, when the host is unreachable already.
    bool start();
    void stop();

    /// Null before the first start.
    const TCReachability *reachHost() const { return m_host.get(); }
    const platform::Timer &timer() const { return m_timer; }

private:
    std::unique_ptr<TCReachability> m_host;
    platform::Timer m_timer;
};

} // namespace qq
