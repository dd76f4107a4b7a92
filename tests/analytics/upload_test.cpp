#include "log_service.h"

#include "analytics/core/work_dispatch.h"
#include "analytics/thrift/coding.h"
#include "analytics/upload/envelope.h"
#include "analytics/upload/worker.h"
#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/data/digest.h"
#include "platform/data/json.h"
#include "platform/device.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/storage/files.h"
#include "platform/storage/user_defaults.h"

#include <QFile>

namespace analytics {
namespace {

using Reply = support::LoopbackService::Reply;
using Start = ClientTest;
using Envelopes = ClientTest;
using Uploads = ClientTest;

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

QByteArray fromHex(const std::string &text) {
    return QByteArray::fromHex(text.c_str());
}

TEST_F(Start, FirstLaunchReportsTheInstallation) {
    Analytics::setAppVersion("1.2%41");
    Analytics::setWrapperType("engine", "4");
    launch(ReportPolicy(5));

    ASSERT_EQ(uploadCount(), 1);
    const auto request = m_primary.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.value("Msg-Type"), "envelope");
    EXPECT_EQ(request.headers.value("Content-Type"), "envelope");
    EXPECT_EQ(request.headers.value("X-Rudor-UTC"), "1800000000000");
    // The server undoes one round of percent coding.
    EXPECT_EQ(request.headers.value("X-Rudor-Sdk"),
              "iOS/3.6.6 The Host/1.2%41 Quorbela1,1/9.3 " +
                  platform::md5(kAppKey.toUtf8()).toHex().toUpper());

    const auto [envelope, entry] = lastUpload();
    EXPECT_EQ(envelope.version, "V1.0");
    EXPECT_EQ(envelope.address, kAppKey.toStdString());
    EXPECT_EQ(envelope.serial_num, 1);
    EXPECT_EQ(envelope.ts_secs, kStartSeconds);
    EXPECT_TRUE(envelope.__isset.codex && envelope.codex == 0);
    EXPECT_EQ(
        testing::PrintToString(entry.app_info),
        "AppInfo(key=0123456789abcdef01234567, version=1.2%41, package_name=com.example.host, "
        "sdk_type=1, sdk_version=3.6.6, channel=App Store, wrapper_type=engine, "
        "wrapper_version=4)");
    EXPECT_EQ(testing::PrintToString(entry.device_info),
              "DeviceInfo(device_id=" +
                  defaults().value("SharedUDID").toMap()["SharedUDID"].toString().toStdString() +
                  ", mac_address=02:00:00:00:00:00, model=Quorbela1,1, os=iOS, os_version=9.3, "
                  "resolution=Resolution(height=1334, width=750))");
    EXPECT_EQ(entry.misc_info.language, "zh-Hans");
    EXPECT_EQ(entry.misc_info.display_name, "The Host");
    EXPECT_EQ(entry.misc_info.access_type, 2);
    EXPECT_EQ(entry.activate_msg.ts, kStartSeconds * 1000);
    EXPECT_TRUE(entry.__isset.sessions && entry.sessions.empty());
    EXPECT_FALSE(entry.__isset.imprint || entry.__isset.control_policy || entry.__isset.group_info);
    EXPECT_TRUE(waitingEnvelopes().isEmpty());

    const auto second = nextEntry();
    EXPECT_FALSE(second.__isset.activate_msg);
    EXPECT_EQ(second.client_stats.successful_requests, 1);
    EXPECT_EQ(lastUpload().envelope.serial_num, 2);
    EXPECT_EQ(lastUpload().envelope.signature, envelope.signature);
}

TEST_F(Start, NeedsAKeyAndWarnsOfAnotherOne) {
    const support::LogCapture log;
    Analytics::startWithAppkey(" ");
    activate();
    EXPECT_TRUE(log.contains("RDLOG: appkey can not be found or not valid."));
    EXPECT_FALSE(defaults().contains("appkey"));
    EXPECT_EQ(uploadCount(), 0);

    // The application is active already, and no notification will say so again.
    defaults().set("appkey", "earlier");
    Analytics::startWithAppkey(kAppKey, ReportPolicy::AtLaunch, "site");
    finishWork();
    EXPECT_TRUE(log.contains("WARNING: Appkey is different from the past."));
    EXPECT_EQ(lastUpload().entry.app_info.channel, "site");
}

TEST_F(Envelopes, GuidBindsTheEncryptedEntityToDeviceAndTime) {
    Analytics::setEncryptEnabled(true);
    launch();
    EXPECT_EQ(fromHex(lastUpload().envelope.guid).left(2), QByteArray(2, '\0'));
    support::advance(1000);
    nextEntry();

    const auto [envelope, entry] = lastUpload();
    EXPECT_EQ(envelope.codex, 1);
    const QByteArray entity = platform::md5(QByteArray::fromStdString(envelope.entity));
    const QByteArray identity =
        platform::md5(platform::vendorIdentifier().toUtf8() + entry.device_info.device_id.c_str());
    QByteArray expected = fromHex(envelope.signature);
    for (int index = 0; index < 32; ++index) {
        if (index >= 2 && index < 30)
            expected[index] = (index % 2 ? identity : entity)[index / 2];
        // 1,800,001,000, least significant byte first.
        expected[index] = char(expected[index] ^ "\xE8\xD5\x49\x6B"[index % 4]);
    }
    EXPECT_EQ(envelope.guid, expected.toHex().toStdString());
    EXPECT_TRUE(AnalyticsEnvelope::sharedInstance().verifyTimestamp());
    EXPECT_TRUE(AnalyticsEnvelope::sharedInstance().verifyChecksum());
}

TEST_F(Envelopes, ServiceDecidesOnEncryptionAndNamesTheInstallation) {
    launch();
    steer({{"codex", "1"}, {"rdid", "id-9"}});
    nextEntry();
    const std::string signature = lastUpload().envelope.signature;
    EXPECT_EQ(lastUpload().envelope.codex, 1);
    EXPECT_EQ(platform::parseJson(platform::readFile(folder() + "/exchangeIdentity.json").value()),
              QVariant(QVariantMap{
                  {"appkey", kAppKey},
                  {"rdid", "id-9"},
                  {"signature", signature.c_str()},
                  {"checksum", platform::md5Hex(signature.substr(4, 32).c_str()).toUpper()}}));

    Analytics::setEncryptEnabled(true);
    steer({{"codex", "2"}});
    nextEntry();
    EXPECT_EQ(lastUpload().envelope.codex, 0);
}

TEST_F(Envelopes, AFailedWriteKeepsTheRecordsAndTheActivation) {
    Analytics::event("kept");
    {
        const support::FullDisk full;
        launch();
    }
    EXPECT_EQ(uploadCount(), 0);

    const auto entry = nextEntry();
    EXPECT_EQ(eventNames(entry), "kept");
    EXPECT_TRUE(entry.__isset.activate_msg);
    EXPECT_EQ(lastUpload().envelope.serial_num, 2);
}

TEST_F(Envelopes, AnEntryThatIsTooLargeIsDropped) {
    launch();
    const QString compressible(4 << 20, 'x');
    const QString noise = platform::randomBytes(220'000).toBase64();
    for (const QString &label : {compressible, noise}) {
        resign();
        Analytics::event("huge", label);
        support::settle();
        activate();
        EXPECT_EQ(uploadCount(), 1);
    }
    EXPECT_EQ(eventNames(nextEntry()), "");
    EXPECT_EQ(lastUpload().envelope.serial_num, 4);
}

TEST_F(Envelopes, KeyedEventsFollowTheSessionsLastError) {
    Analytics::event("keyed", QVariantMap{{"k", "v"}});
    WorkDispatch::sendEvent(ErrorRecord{.context = "trouble"});
    Analytics::event("counted");
    launch();
    const auto messages = lastUpload().entry.instant_msgs;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].events.at(0).name, "counted");
    EXPECT_EQ(messages[1].errors.at(0).context, "trouble");
    EXPECT_EQ(messages[1].events.at(0).name, "keyed");
}

TEST_F(Uploads, AnythingButTheServicesAnswerGoesOnToTheSecondHost) {
    launch();
    const Reply accepted = replyOf(1);
    const Reply failures[] = {
        {404, accepted.body, accepted.contentType},
        {200, accepted.body, "text/html"},
        {200, "", accepted.contentType},
        {200, accepted.body, accepted.contentType, {}, support::LoopbackService::Fault::Truncate},
    };
    int count = 0;
    for (const Reply &reply : failures) {
        m_primary.answer("/app_logs", reply);
        EXPECT_EQ(nextEntry().client_stats.failed_requests, count++);
        ASSERT_EQ(m_secondary.requests().size(), count);
        EXPECT_EQ(m_secondary.requests().last().body, m_primary.requests().last().body);
        EXPECT_TRUE(waitingEnvelopes().isEmpty());
    }
}

TEST_F(Uploads, ARefusalOrAGarbledAnswerIsFinal) {
    launch();
    const Reply garbled{200, QByteArray::fromHex("0b00023fffffff"), "application/thrift"};
    for (const Reply &reply : {replyOf(0, imprintOf({{"defcon", "3"}})), garbled}) {
        m_primary.answer("/app_logs", reply);
        nextEntry();
    }
    EXPECT_TRUE(m_secondary.requests().isEmpty());
    EXPECT_TRUE(waitingEnvelopes().isEmpty());
    EXPECT_EQ(defaults().integer("rdFailedRequests"), 2);
    EXPECT_FALSE(defaults().contains("rdImprint"));
}

TEST_F(Uploads, WithBothHostsDownNothingIsLost) {
    ASSERT_EQ(0, support::inEarlierLaunch([] {
                  support::set("analytics/primary", support::LoopbackService::deadUrl());
                  support::set("analytics/secondary", support::LoopbackService::deadUrl());
                  launch();
                  Analytics::event("offline");
                  resign();
                  activate();
                  platform::terminateApplication();
              }));
    // No second envelope is made while one waits.
    ASSERT_EQ(waitingEnvelopes().size(), 1);
    const QByteArray waiting = platform::readFile(folder() + '/' + waitingEnvelopes()[0]).value();

    launch();
    ASSERT_EQ(uploadCount(), 1);
    EXPECT_EQ(m_primary.requests()[0].body, waiting);
    const auto entry = nextEntry();
    EXPECT_EQ(eventNames(entry), "offline");
    EXPECT_EQ(entry.sessions.size(), 3u);
    EXPECT_EQ(entry.client_stats.failed_requests, 4);
}

TEST_F(Uploads, AFileGoesToTheAddressItIsGivenAndStaysUntilAnswered) {
    launch();
    const QString path = folder() + "/by_hand";
    ASSERT_TRUE(platform::writeFile(path, m_primary.requests().value(0).body));
    const QString address = platform::serviceAddress("analytics/secondary", "/app_logs");
    AnalyticsWorker worker;
    for (const auto &[reply, answered] : {std::pair(Reply{503}, false), {replyOf(1), true}}) {
        m_secondary.answer("/app_logs", reply);
        std::optional<bool> result;
        worker.postDataToServer(address, path, [&](bool done) { result = done; });
        ASSERT_TRUE(support::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, answered);
        EXPECT_EQ(QFile::exists(path), !answered);
    }
    const auto request = m_secondary.requests().last();
    EXPECT_EQ(request.headers.value("Msg-Type"), "envelope");
    EXPECT_EQ(request.body, m_primary.requests().value(0).body);
}

TEST_F(Uploads, FilesAreTrimmedBySizeAgeCountAndDamageAndSentOldestFirst) {
    const auto plant = [](const QString &name, const QByteArray &bytes, qint64 age) {
        QFile file(folder() + '/' + name);
        ASSERT_TRUE(platform::writeFile(file.fileName(), bytes) && file.open(QIODevice::ReadOnly));
        file.setFileTime(platform::currentDateTime().addSecs(-age), QFile::FileModificationTime);
    };
    const auto envelopeOf = [](int entitySize) {
        wire::WireEnvelope envelope;
        envelope.version = envelope.address = envelope.signature = QString("x");
        envelope.guid = envelope.checksum = QString("x");
        envelope.serial_num = envelope.ts_secs = envelope.length = 1;
        envelope.entity = QByteArray(entitySize, 'x');
        return wire::toBytes(envelope);
    };
    plant("tiny_envelope.log", QByteArray(10, 'x'), 0);
    plant("huge_envelope.log", envelopeOf(262'144 - envelopeOf(0).size()), 0);
    plant("other_envelope.log.bak", QByteArray(20, 'x'), 0);
    for (int age = 0; age < 11; ++age)
        plant(QString("%1_envelope.log").arg(age), envelopeOf(11 + age), age);
    launch();
    ASSERT_EQ(uploadCount(), 10);
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(m_primary.requests()[index].body, envelopeOf(20 - index));

    resign();
    plant("stale_envelope.log", envelopeOf(30), 14 * 86'400 + 1);
    plant("old_envelope.log", envelopeOf(31), 14 * 86'400);
    plant("cut_envelope.log", envelopeOf(32).chopped(1), 1);
    plant("noise_envelope.log", QByteArray(40, '\x7F'), 2);
    // One byte below the size at which a file is deleted.
    const QByteArray largest = envelopeOf(262'143 - envelopeOf(0).size());
    plant("largest_envelope.log", largest, 14 * 86'400 - 1);
    activate();
    ASSERT_EQ(uploadCount(), 12);
    EXPECT_EQ(m_primary.requests()[10].body, envelopeOf(31));
    EXPECT_EQ(m_primary.requests()[11].body, largest);
    EXPECT_TRUE(waitingEnvelopes().isEmpty());
    EXPECT_TRUE(QFile::exists(folder() + "/other_envelope.log.bak"));
}

} // namespace
} // namespace analytics
