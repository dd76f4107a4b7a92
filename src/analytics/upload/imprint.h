#pragma once

#include "analytics/thrift/exchange_records.h"

/// The imprint: the properties by which the service steers this client. Each reply's changes are
/// merged into the stored one, which every log entry carries back. Main thread.
namespace analytics {

/// As far as it can be read; its checksum is not checked.
std::optional<wire::WireImprint> storedImprint();
std::optional<QString> imprintPropertyValueWithKey(const QString &key);

/// In lower case.
QString generateImprintChecksum(const wire::WireImprint &imprint);
bool validateImprintChecksum(const wire::WireImprint &imprint);

/// Merges the changes, and applies those to the back-off level, the experiment and the interval.
void updateImprint(const wire::WireImprint &changes);

/// Whether the reply says that the upload was accepted. If so, its imprint is taken over, provided
/// the checksum holds.
bool verifyResponseData(const QByteArray &body);

} // namespace analytics
