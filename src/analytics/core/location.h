#pragma once

#include "analytics/core/records.h"

#include <mutex>

namespace analytics {

/// The last location that the application reported, until a session takes it. Any thread.
class AnalyticsLocation {
public:
    static AnalyticsLocation &sharedInstance();

    /// Refuses a coordinate of exactly 0.
    void setLatitude(double latitude, double longitude);
    void setLocation(const GpsFix &location) { setLatitude(location.latitude, location.longitude); }
    /// All zeros when there is none.
    GpsFix take();

private:
    std::mutex m_mutex;
    GpsFix m_fix;
};

} // namespace analytics
