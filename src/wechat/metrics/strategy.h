#pragma once

#include "wechat/metrics/events.h"

namespace wechat::metrics {

/// Sends, stores or drops the event, as the report strategy and the network have it. It does I/O,
/// so it is no call for the main thread.
void applyReportStrategy(const EventPointer &event);

} // namespace wechat::metrics
