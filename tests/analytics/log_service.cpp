#include "log_service.h"

#include "analytics/upload/job.h"
#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/data/compression.h"
#include "platform/data/digest.h"
#include "platform/storage/files.h"

#include <QDir>

#include <openssl/evp.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace analytics {
namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

const uchar *raw(const QByteArray &bytes) {
    return reinterpret_cast<const uchar *>(bytes.constData());
}

template <typename T>
T decoded(const QByteArray &bytes) {
    const auto buffer = std::make_shared<TMemoryBuffer>();
    buffer->write(raw(bytes), uint32_t(bytes.size()));
    TBinaryProtocol protocol(buffer);
    T value;
    value.read(&protocol);
    EXPECT_EQ(buffer->available_read(), 0u);
    return value;
}

QByteArray decrypted(const QByteArray &bytes, const QByteArray &key) {
    QByteArray plain(bytes.size() + 16, '\0');
    auto *const out = reinterpret_cast<uchar *>(plain.data());
    int body = 0;
    int tail = 0;
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit(context, EVP_aes_128_cbc(), raw(key),
                    raw(QByteArray::fromHex("3f7a0c52e9146bd8a05c271e94f36b0d")));
    EVP_DecryptUpdate(context, out, &body, raw(bytes), int(bytes.size()));
    EXPECT_TRUE(EVP_DecryptFinal(context, out + body, &tail));
    EVP_CIPHER_CTX_free(context);
    return plain.left(body + tail);
}

std::string md5Of(const std::string &text) {
    return platform::md5Hex(QByteArray::fromStdString(text)).toStdString();
}

} // namespace

Upload openEnvelope(const QByteArray &bytes) {
    const auto envelope = decoded<backend::Envelope>(bytes);
    EXPECT_EQ(envelope.checksum, md5Of(envelope.signature + std::to_string(envelope.serial_num) +
                                       std::to_string(envelope.ts_secs) +
                                       std::to_string(envelope.length) + envelope.guid));
    QByteArray entity = QByteArray::fromStdString(envelope.entity);
    if (envelope.codex == 1)
        entity = decrypted(entity, QByteArray::fromHex(envelope.signature.c_str()).mid(1, 16));
    // A zlib stream, not a gzip one.
    EXPECT_TRUE(entity.startsWith("\x78\x9c"));
    const QByteArray entry = platform::decompress(entity).value();
    EXPECT_EQ(entry.size(), envelope.length);
    return {envelope, decoded<backend::LogEntry>(entry)};
}

backend::Imprint imprintOf(const ImprintChanges &changes) {
    backend::Imprint imprint;
    imprint.__set_property({});
    std::string checked;
    for (const auto &[key, value] : changes) {
        backend::ImprintValue &property = imprint.property[key];
        if (value)
            property.__set_value(*value);
        property.__set_ts(42);
        property.__set_guid("g");
        checked += key + value.value_or("") + "42g";
    }
    imprint.__set_version(7);
    imprint.__set_checksum(md5Of(checked + "7"));
    return imprint;
}

support::LoopbackService::Reply replyOf(int code, const std::optional<backend::Imprint> &imprint) {
    backend::Response response;
    response.__set_resp_code(code);
    if (imprint)
        response.__set_imprint(*imprint);
    const auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    response.write(&protocol);
    return {.body = QByteArray::fromStdString(buffer->getBufferAsString()),
            .contentType = "application/thrift"};
}

ClientTest::ClientTest() {
    platform::freezeClock();
    platform::setClockDate(QDateTime::fromSecsSinceEpoch(kStartSeconds));
    platform::setMainBundle(
        {.identifier = "com.example.host", .displayName = "The Host", .version = "17"});
    support::set("analytics/primary", m_primary.url());
    support::set("analytics/secondary", m_secondary.url());
    m_primary.answer("/app_logs", replyOf(1));
    m_secondary.answer("/app_logs", replyOf(1));
}

void ClientTest::launch(ReportPolicy policy) {
    Analytics::setCrashReportEnabled(false);
    Analytics::startWithAppkey(kAppKey, policy);
    activate();
}

void ClientTest::resign() {
    finishWork();
    platform::setApplicationState(platform::ApplicationState::Inactive);
    finishWork();
}

void ClientTest::activate() {
    platform::setApplicationState(platform::ApplicationState::Active);
    finishWork();
}

void ClientTest::finishWork() {
    support::settle();
    EXPECT_TRUE(support::waitUntil([] { return !AnalyticsJob::sharedInstance().jobRunning(); }));
}

backend::LogEntry ClientTest::nextEntry() {
    resign();
    const qsizetype before = uploadCount();
    activate();
    EXPECT_EQ(uploadCount(), before + 1);
    return lastUpload().entry;
}

void ClientTest::steer(const ImprintChanges &changes) {
    m_primary.answer("/app_logs", replyOf(1, imprintOf(changes)));
    nextEntry();
    m_primary.answer("/app_logs", replyOf(1));
}

QString ClientTest::folder() {
    return platform::cachesDirectory() + "/.rudor";
}

QStringList ClientTest::waitingEnvelopes() {
    return QDir(folder()).entryList({"*_envelope.log"}, QDir::Files, QDir::Name);
}

std::vector<backend::Event> eventsOf(const backend::LogEntry &entry) {
    std::vector<backend::Event> events;
    for (const backend::InstantMsg &message : entry.instant_msgs)
        events.insert(events.end(), message.events.begin(), message.events.end());
    return events;
}

std::string eventNames(const backend::LogEntry &entry) {
    std::string names;
    for (const backend::Event &event : eventsOf(entry))
        names += (names.empty() ? "" : ",") + event.name;
    return names;
}

} // namespace analytics
