#include "analytics/thrift/coding.h"
#include "analytics/thrift/exchange_records.h"
#include "analytics/thrift/log_entry_records.h"
#include "analytics/upload/imprint.h"
#include "fuzz/harness.h"

namespace {

template <typename Record>
void readAndWrite(const QByteArray &input) {
    analytics::wire::toBytes(analytics::wire::fromBytes<Record>(input));
}

} // namespace

void fuzz::run(const QByteArray &input) {
    using namespace analytics::wire;
    readAndWrite<WireEnvelope>(input);
    readAndWrite<WireLogEntry>(input);
    readAndWrite<WireIdTracking>(input);
    analytics::verifyResponseData(input);
}
