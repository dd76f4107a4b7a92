#pragma once

#include <QVariant>

#include <optional>

namespace push {

/// What is reported when a notification is opened.
enum class ClickPolicy {
    /// The click, together with the cached ones.
    Immediate = 0,
    /// The cached clicks; this one then waits for the next report.
    Deferred = 1,
    Never = 2
};

/// What the client reads of a remote notification.
struct PushMessage {
    /// A payload of any shape is accepted; what it lacks stays empty.
    explicit PushMessage(const QVariant &pushDictionary);

    /// Whether the push service sent it.
    bool isFromRudor() const { return !msgId.isEmpty(); }
    QString description() const;

    QString msgId;
    std::optional<QString> alert;
    /// When the payload was read, in seconds since 1970.
    double ts = 0;
    qint64 badge = 0;
    ClickPolicy clickPolicy = ClickPolicy::Immediate;
};

/// Times how long the application stays active after a notification was opened.
class PushSession {
public:
    explicit PushSession(PushMessage message) : m_message(std::move(message)) {}

    /// Starts afresh if it is running. Always true.
    bool startSession();
    /// False if it was not running.
    bool stopSession();

    const PushMessage &message() const { return m_message; }
    /// The seconds between the last start and stop.
    double duration() const { return m_durationTime; }

private:
    PushMessage m_message;
    std::optional<double> m_startTime;
    double m_durationTime = 0;
};

} // namespace push
