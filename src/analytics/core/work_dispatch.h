#pragma once

#include "analytics/core/records.h"

#include <variant>

namespace analytics {

/// The work events that are more than a record to be added.
namespace work {

struct SessionBegin {};
struct SessionEnd {
    /// The next session may have its id by the time this one's end is carried out.
    QString sessionId;
    double seconds = 0;
};

template <typename Record>
struct Begin {
    Record record;
};
template <typename Record>
struct End {
    Record record;
};

struct PageBegin {
    QString name;
};
struct PageEnd {
    QString name;
};

struct SignIn {
    QString puid;
    QString provider;
};
struct SignOff {};

} // namespace work

using DispatchEvent = std::variant<work::SessionBegin, work::SessionEnd, EventRecord, ErrorRecord,
                                   EkvRecord, work::Begin<EventRecord>, work::End<EventRecord>,
                                   work::Begin<EkvRecord>, work::End<EkvRecord>, PageView,
                                   work::PageBegin, work::PageEnd, work::SignIn, work::SignOff>;

/// The one way to the core's state.
struct WorkDispatch {
    /// Queues the event for the main thread, also when called there. Any thread.
    static void sendEvent(DispatchEvent event);
    static void dispatchEvent(DispatchEvent event) { sendEvent(std::move(event)); }
    /// Carries the event out at once. Main thread.
    static void workWithEvent(DispatchEvent event);
    /// Carries out at once all that is queued, for when the process is about to end. Main thread.
    static void drain();
};

} // namespace analytics
