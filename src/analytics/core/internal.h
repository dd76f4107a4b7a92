#pragma once

#include "analytics/core/image_facts.h"
#include "analytics/core/work_dispatch.h"
#include "platform/error.h"

#include <QHash>

namespace analytics {

/// The core: it holds the records from their arrival until an envelope takes them, and keeps them
/// in the cache file between sessions. Main thread.
class AnalyticsInternal {
public:
    static AnalyticsInternal &sharedInstance();
    /// The hooks for uncaught exceptions and fatal signals, for the life of the process.
    static void installUncaughtExceptionHandler();
    /// What a crash record tells of the executable. Nothing keeps what was there.
    static void setErrorSupportInfo(const std::optional<ImageFacts> &info);
    const std::optional<ImageFacts> &errorSupportInfo() const { return m_errorSupportInfo; }

    void workEvent(DispatchEvent event);

    const Records &records() const { return m_records; }
    bool hasJob() const { return !m_records.isEmpty(); }

    /// The record in the current session; without one it stays as it was, with a warning.
    template <std::derived_from<BaseRecord> Record>
    static Record setEventSessionID(Record record) {
        setSessionIdOf(record);
        return record;
    }
    /// Where a new record goes now: aside while no session runs or the application is in the
    /// background, else among the session's. Which list it joins there is its type's.
    Records &arrayWithEventType();
    /// Adds the record as it is, logs it, and offers the records for sending unless the
    /// application is in the background.
    template <typename Record>
    void addEvent(const Record &record, Records &container);

    /// Begins a timed event; the latest of those with the same id and label is ended first.
    void eventBegin(const EventRecord &record);
    /// Adds the latest begun event of the record's id and label, with its duration, unless it
    /// lasted two hours or more or the event limit is reached.
    void eventEnd(const EventRecord &record);
    /// The same for keyed events, by id and key; one without a key is never ended.
    void ekvBegin(const EkvRecord &record);
    void ekvEnd(const EkvRecord &record);

    /// Records the session with its page views and the last location.
    void stopSession(const work::SessionEnd &end);
    /// Adds an error past the event limit and the temporary container.
    void addCrash(ErrorRecord error);

    /// Takes in what arrived while no session was running.
    void loadCacheFromTempContainer();
    /// Takes in the cache file and the traces of crashes, and deletes them.
    void loadCache();
    /// Moves the records into the cache file; they stay if that fails.
    void saveAndCleanCache();
    /// Takes in what the cache file holds, and then writes the file from the records, which it
    /// keeps; without records it removes the file. Each record is written once, however often
    /// this is called.
    [[nodiscard]] platform::Result<void> archiveCacheToFile();

    /// Moves the records into a new envelope file; they stay if none could be written.
    void generateEnvelopeFile();

    /// Drops all records, and the timed events that have begun. The cache file goes with them
    /// once it holds none but theirs.
    void removeCacheData();
    /// Drops the sessions that have ended.
    void removeSessions() { m_records.terminates.clear(); }
    /// Drops the events, the keyed events and the errors.
    void removeInstanceMsgs();
    /// Adds a session of a minute, ending now, in the current session's name.
    void buildDummySession();
    /// Whether another event would pass the limit, which it logs once.
    bool checkEventLimit();
    /// Drops what the service does not want at this back-off level.
    void applyBackOff(int defcon);

private:
    /// By id and label or key; the latest is last.
    template <typename Record>
    using BegunEvents = QHash<QString, QList<Record>>;

    AnalyticsInternal() = default;

    void handle(work::SessionBegin);
    void handle(const work::SessionEnd &end);
    template <std::derived_from<BaseRecord> Record>
    void handle(Record record);
    void handle(const work::Begin<EventRecord> &begin);
    void handle(const work::End<EventRecord> &end);
    void handle(const work::Begin<EkvRecord> &begin);
    void handle(const work::End<EkvRecord> &end);
    void handle(const PageView &page);
    void handle(const work::PageBegin &page);
    void handle(const work::PageEnd &page);
    void handle(const work::SignIn &user);
    void handle(work::SignOff);

    template <typename Record>
    void finishTimedEvent(BegunEvents<Record> &begun, const QString &key);
    void restartSession();
    static void setSessionIdOf(BaseRecord &record);
    /// What the cache file holds, unless the records have it already.
    Records takeInCacheFile();
    /// Drops the records and the begun timed events, and leaves the file alone.
    void forgetRecords();

    Records m_records;
    Records m_tmpContainer;
    QList<PageView> m_pageItems;
    QHash<QString, double> m_pageBeginTimes;
    BegunEvents<EventRecord> m_begunEvents;
    BegunEvents<EkvRecord> m_begunKeyedEvents;
    std::optional<ImageFacts> m_errorSupportInfo;
    /// Whether every record of the cache file is among `m_records`, which then decide what the
    /// file holds. Not so at the start, when an earlier launch may have left it, nor after a save.
    bool m_cacheFileTakenIn = false;
};

} // namespace analytics
