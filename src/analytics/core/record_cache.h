#pragma once

#include "analytics/core/records.h"
#include "platform/error.h"

/// The file in which records wait between the end of one session and the begin of the next: an XML
/// property list whose "body" holds one keyed archive for each kind of record.
namespace analytics {

/// No records for a missing or damaged file. A damaged archive loses only its own kind.
Records readRecordCache(const QString &path);

/// Replaces the file; on failure it is as it was.
[[nodiscard]] platform::Result<void> writeRecordCache(const QString &path, const Records &records);

} // namespace analytics
