#pragma once

#include "wechat/metrics/records.h"

#include <memory>

namespace wechat::metrics {

enum class EventType : qint32 {
    None = 0,
    PageView = 1,
    Session = 2,
    Error = 3,
    Custom = 1000,
    Addition = 1001,
    MonitorStat = 1002,
    GameUser = 1003,
    TestSpeed = 1004
};

/// Something to report. Its text takes in the configuration, the user and the network of the moment
/// at which it is made, and may read the keychain and the store for them.
struct WXMetricsEvent {
    /// Takes the present time.
    WXMetricsEvent();
    virtual ~WXMetricsEvent() = default;

    virtual EventType getType() const { return EventType::None; }
    /// Adds the members of the event's own kind to those that all have.
    virtual void encode(QVariantMap &) const {}

    /// Empty if the event holds a value that JSON cannot.
    QString toJsonString() const;
    /// The same, but nothing for an event that may not be sent or stored: one without a text, or
    /// with too long a one.
    Text reportableText() const;

    quint32 sid = 0;
    quint32 ts = 0;
    /// Absent for the key that the module was started with.
    Text appkey;
    bool isRealTime = false;
    quint64 eventIndex = 0;
};

using EventPointer = std::shared_ptr<const WXMetricsEvent>;

template <EventType type>
struct EventOfType : WXMetricsEvent {
    EventType getType() const override { return type; }
};

struct WXMetricsPageView : EventOfType<EventType::PageView> {
    void encode(QVariantMap &members) const override;

    quint32 duration = 0;
    QString page;
    /// The page that was shown before.
    Text refer;
};

/// Opens a session, and describes the device.
struct WXMetricsSessionEnv : EventOfType<EventType::Session> {
    void encode(QVariantMap &members) const override;
};

struct WXMetricsErrorEvent : EventOfType<EventType::Error> {
    void encode(QVariantMap &members) const override;

    QString error;
    /// 1 for an exception, 0 for any other error.
    quint32 attr = 0;
    Text availableMemory;
    Text freeDiskSpace;
    Text processName;
};

struct WXMetricsCustomEvent : EventOfType<EventType::Custom> {
    void encode(QVariantMap &members) const override;

    QString eventID;
    std::optional<QVariantList> args;
    std::optional<QVariantMap> kvs;
    quint32 duration = 0;
};

/// Names the QQ number in the configuration.
struct WXMetricsAdditionEvent : EventOfType<EventType::Addition> {
    void encode(QVariantMap &members) const override;
};

/// Names the account in the configuration.
struct WXMetricsAccountEvent : EventOfType<EventType::Addition> {
    void encode(QVariantMap &members) const override;
};

struct WXMetricsMonitorStatEvent : EventOfType<EventType::MonitorStat> {
    void encode(QVariantMap &members) const override;

    WXMetricsAppMonitorStat stat;
};

struct WXMetricsGameUserEvent : EventOfType<EventType::GameUser> {
    void encode(QVariantMap &members) const override;

    Text uid;
    Text world;
    Text level;
};

struct WXMetricsTestSpeedEvent : EventOfType<EventType::TestSpeed> {
    void encode(QVariantMap &members) const override;

    Text sp;
    Text op;
    Text cn;
};

} // namespace wechat::metrics
