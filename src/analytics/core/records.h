#pragma once

#include "platform/clock.h"

#include <QVariantMap>

#include <concepts>
#include <optional>

/// What the client has recorded and not yet put into an envelope.
namespace analytics {

/// An event that lasted this long or longer is dropped.
constexpr qint64 kMaxEventMilliseconds = 7'200'000;
/// The attribute that carries an event's counter. It does not count against the limit.
inline const QString kCounterAttribute = QStringLiteral("__ct__");

struct BaseRecord {
    /// When the record was made, in seconds since 1970.
    double ts = platform::now();
    QString session_id;

    /// The milliseconds since `ts`.
    qint32 age() const;
    /// A record is known by its time alone, whatever else it holds.
    bool isEqualToEvent(const BaseRecord &other) const { return ts == other.ts; }
};

template <std::derived_from<BaseRecord> Record>
bool operator==(const Record &a, const Record &b) {
    return a.isEqualToEvent(b);
}

size_t qHash(const BaseRecord &record);

/// A counted or timed event.
struct EventRecord : BaseRecord {
    QString event_id;
    /// Empty when there is none.
    QString label;
    qint64 acc = 0;
    /// In milliseconds.
    qint64 du = 0;

    /// The record's duration becomes its age.
    void updateDu() { du = age(); }
    void outputRDLog() const;
};

/// An event with attributes.
struct EkvRecord : BaseRecord {
    QString id;
    /// Pairs the begin of a timed event with its end.
    QString key;
    QVariantMap values;
    /// In milliseconds.
    qint32 du = 0;
    /// A game's attributes may be of any type. Its records count, but are never sent.
    bool isGame = false;

    void updateDu() { du = age(); }
    void outputRDLog() const;

    /// The attributes that a record keeps: names cut to 128 bytes, texts to 256, and nothing but
    /// texts unless it is a game's. What is dropped is logged.
    static QVariantMap processDictionary(const QVariantMap &attributes, bool isGame = false);
};

struct ErrorRecord : BaseRecord {
    QString context;

    void outputRDLog() const;
};

struct PageView {
    QString name;
    qint32 seconds = 0;
};

struct GpsFix {
    double latitude = 0;
    double longitude = 0;
    /// In milliseconds since 1970.
    qint64 gps_time = 0;
};

/// A session that has ended; `ts` is its end.
struct TerminateRecord : BaseRecord {
    /// In seconds.
    double duration = 0;
    QList<PageView> pageViews;
    GpsFix location;

    bool hasGPSInfo() const;
    void outputRDLog() const;
};

struct Records {
    QList<TerminateRecord> terminates;
    QList<EventRecord> events;
    QList<EkvRecord> ekv;
    QList<ErrorRecord> errors;

    bool isEmpty() const;
    /// What counts against the event limit.
    qsizetype eventCount() const { return events.size() + ekv.size(); }

    void add(const EventRecord &record) { events << record; }
    void add(const EkvRecord &record) { ekv << record; }
    void add(const ErrorRecord &record) { errors << record; }
    void add(const Records &others);
};

} // namespace analytics
