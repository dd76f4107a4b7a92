#include "analytics/core/location.h"

#include "analytics/config.h"

namespace analytics {

AnalyticsLocation &AnalyticsLocation::sharedInstance() {
    static auto &location = *new AnalyticsLocation;
    return location;
}

void AnalyticsLocation::setLatitude(double latitude, double longitude) {
    if (latitude == 0 || longitude == 0) {
        analyticsLog("Latitude or longitude may be wrong.");
        return;
    }
    const std::lock_guard lock(m_mutex);
    m_fix = {latitude, longitude, platform::nowMilliseconds()};
}

GpsFix AnalyticsLocation::take() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_fix, {});
}

} // namespace analytics
