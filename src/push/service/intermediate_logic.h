#pragma once

#include "push/message.h"

namespace push {

/// Decides what is reported, by the policies that the push service has set. Main thread.
struct PushIntermediateLogic {
    /// Registers a token that is new, and reports a launch with one that is not if the report
    /// policy asks for it. A token that is too short is logged and changes nothing.
    static void registerDeviceToken(const QByteArray &token);

    /// Reports a click on `message` as its click policy says.
    static void prepareForClickReport(const PushMessage &message);
};

} // namespace push
