#pragma once

#include "analytics/thrift/exchange_records.h"

namespace analytics {

/// The device's identifiers as this launch finds them, with a journal of how they differ from those
/// that the service last heard of. Main thread.
class IdTracking {
public:
    /// Compares the identifiers with the stored ones; the first time, it stores them.
    IdTracking() { buildIdTracking(); }

    /// Reads the stored record again and compares today's identifiers with it, or the first time
    /// writes one.
    void buildIdTracking();
    /// Starts the record afresh from today's identifiers, each new to its journal, and stores it.
    void writeIdTracking();

    const wire::WireIdTracking &record() const { return m_record; }

    /// Notes that the journal is in an envelope file.
    void setJournalsPacked() { m_journalsPacked = true; }
    /// After an accepted upload: stores the identifiers and empties the journal, unless the journal
    /// has yet to go into an envelope.
    void saveIdTracking();

private:
    void trackIdentities(bool afresh);
    void track(const QString &domain, const QString &identity, bool afresh);
    void store() const;

    wire::WireIdTracking m_record;
    bool m_journalsPacked = false;
};

} // namespace analytics
