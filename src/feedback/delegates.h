#pragma once

#include "feedback/messages.h"
#include "platform/weak.h"

namespace feedback {

/// Hears the results of the calls that were given no completion.
class FeedbackDataDelegate : public platform::WeaklyHeld {
public:
    virtual void getFinishedWithError(const MaybeError &) {}
    virtual void postFinishedWithError(const MaybeError &) {}
    virtual void stopRecordAndPlayback() {}
};

/// Does what the user asks for on the chat screen.
class ChatViewDelegate : public platform::WeaklyHeld {
public:
    virtual void reloadData() {}
    virtual void sendButtonPressed(const QVariantMap & /*payload*/) {}
    virtual void updateUserInfo(const QVariantMap & /*information*/) {}
};

class RecorderDelegate : public platform::WeaklyHeld {
public:
    /// The seconds recorded so far, ten times a second.
    virtual void updateDuration(double) {}
    virtual void audioPlayerDidFinishPlaying() {}
};

} // namespace feedback
