#include "weibo/util/reachability.h"

#include "platform/notifications.h"

namespace weibo {

WBReachability::WBReachability(Reachability destination) : Reachability(std::move(destination)) {}

bool WBReachability::startNotifier() {
    Reachability::startNotifier(
        [this](auto) { platform::postNotification(kReachabilityChangedNotification, this); });
    return true;
}

} // namespace weibo
