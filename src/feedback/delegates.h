#pragma once

#include "feedback/messages.h"

#include <QPointer>

namespace feedback {

/// Hears the results of the calls that were given no completion.
class FeedbackDataDelegate {
public:
    virtual ~FeedbackDataDelegate() = default;
    virtual void getFinishedWithError(const MaybeError &) {}
    virtual void postFinishedWithError(const MaybeError &) {}
    virtual void stopRecordAndPlayback() {}
};

/// Does what the user asks for on the chat screen.
class ChatViewDelegate {
public:
    virtual ~ChatViewDelegate() = default;
    virtual void reloadData() {}
    virtual void sendButtonPressed(const QVariantMap & /*payload*/) {}
    virtual void updateUserInfo(const QVariantMap & /*information*/) {}
};

class RecorderDelegate {
public:
    virtual ~RecorderDelegate() = default;
    /// The seconds recorded so far, ten times a second.
    virtual void updateDuration(double) {}
    virtual void audioPlayerDidFinishPlaying() {}
};

/// Points to a `QObject` that implements `Interface`, and is null once that is gone.
template <typename Interface>
class Weak {
public:
    Weak(std::nullptr_t = nullptr) {}
    template <typename T>
    Weak(T *object) : m_object(object), m_interface(object) {}

    explicit operator bool() const { return !m_object.isNull(); }
    Interface *operator->() const { return m_interface; }

private:
    QPointer<QObject> m_object;
    Interface *m_interface = nullptr;
};

} // namespace feedback
