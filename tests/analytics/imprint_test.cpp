#include "log_service.h"

#include "analytics/thrift/coding.h"
#include "analytics/upload/experiment.h"
#include "analytics/upload/id_tracking.h"
#include "analytics/upload/imprint.h"
#include "platform/data/digest.h"
#include "platform/device.h"
#include "platform/storage/user_defaults.h"

namespace analytics {
namespace {

using Imprints = ClientTest;
using Experiments = ClientTest;
using Identities = ClientTest;

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

TEST_F(Imprints, AreMergedAndEchoed) {
    launch();
    steer({{"b", "2"}, {"c", "3"}});
    steer({{"a", "1"}, {"b", std::nullopt}});

    backend::Imprint forged = imprintOf({{"c", "4"}});
    forged.property["c"].value = "5";
    m_primary.answer("/app_logs", replyOf(1, forged));
    nextEntry();
    const auto entry = nextEntry();
    EXPECT_EQ(entry.imprint, imprintOf({{"a", "1"}, {"c", "3"}}));
    EXPECT_EQ(entry.client_stats.failed_requests, 0);
}

TEST_F(Imprints, ChecksumIgnoresTheCaseOfTheKeysOrder) {
    wire::WireImprint imprint{.version = 9};
    imprint.property.edit() = {{"B", {"x", 1, "g"}}, {"a", {.ts = 2, .guid = "h"}}};
    EXPECT_EQ(generateImprintChecksum(imprint), platform::md5Hex("a2hBx1g9"));
}

TEST_F(Imprints, ADamagedOneIsNotEchoedAndIsReplaced) {
    defaults().set("rdImprint", QByteArray::fromHex("0d00010b0c7fffffff"));
    launch();
    EXPECT_FALSE(lastUpload().entry.__isset.imprint);
    steer({{"a", "1"}});
    EXPECT_EQ(nextEntry().imprint, imprintOf({{"a", "1"}}));
}

TEST_F(Experiments, GroupAndPolicyFollowFromTheSignature) {
    // The probabilities are 0.75 for the group and 0.25 for taking part.
    QByteArray signature(32, '\0');
    signature[6] = '\xC0';
    signature[12] = '\x40';
    defaults().set("rdSignature", signature);

    const struct {
        const char *parameters;
        int group;
        int policy;
    } cases[] = {
        {"SIG7|0.5,0.3,0.2|SIG13|0.26|RPT|1,6,8", 2, 6},
        {"SIG7|0.75,0.25|SIG13|1|RPT|6,8", 2, 8},
        {"FIXED|1|SIG13|1|RPT|6,8", 1, 6},
        {"SIG7|0.5,0.5|SIG13|0.25|RPT|1,6", 0, 0},
        {"SIG7|0.2,0.2|SIG13|1|RPT|1,6", 0, 0},
        {"SIG7|1|SIG13|1|RPT|1,6", 0, 0},
        {"FIXED|3|SIG13|1|RPT|1,6", 0, 0},
        {"FIXED|1|SIG13|1|RPT|-1", 0, 0},
        // These leave the earlier assignment.
        {"FIXED|1|SIG13|1|OTHER|6", 4, 1},
        {"FIXED|1|SIG13|1|RPT", 4, 1},
    };
    for (const auto &[parameters, group, policy] : cases) {
        configureExperimentWithString("FIXED|4|SIG13|1|RPT|0,0,0,1");
        configureExperimentWithString(parameters);
        EXPECT_EQ(defaults().value("rdExperimentGroupInfo").toMap()["RPT"].toInt(), group)
            << parameters;
        EXPECT_EQ(defaults().integer("rdExperimentRPT"), policy) << parameters;
    }
}

TEST_F(Experiments, TheServiceStartsAndEndsOne) {
    launch();
    steer({{"client_test", "FIXED|2|SIG13|1.0|RPT|1,6"}, {"test_report_interval", "200"}});
    EXPECT_EQ(AnalyticsApp::sharedInstance().logSendInterval, 200);

    support::advance(201);
    steer({{"client_test", std::nullopt}});
    EXPECT_EQ(lastUpload().entry.group_info, (std::map<std::string, int>{{"RPT", 2}}));
    EXPECT_EQ(AnalyticsApp::reportPolicy(), ReportPolicy::AtLaunch);
    EXPECT_FALSE(nextEntry().__isset.group_info);
}

TEST_F(Identities, AreJournalledUntilAnUploadIsAccepted) {
    m_primary.answer("/app_logs", replyOf(0));
    launch();
    m_primary.answer("/app_logs", replyOf(1));
    auto tracking = nextEntry().id_tracking;
    EXPECT_EQ(tracking.checksum, "checksum");
    EXPECT_EQ(tracking.snapshots["idfv"].identity, platform::vendorIdentifier().toStdString());
    EXPECT_EQ(tracking.snapshots["idfv"].version, 1);
    ASSERT_EQ(tracking.journals.size(), 3u);
    EXPECT_EQ(tracking.journals[0].domain, "mc");
    EXPECT_FALSE(tracking.journals[0].__isset.old_id);

    tracking = nextEntry().id_tracking;
    EXPECT_EQ(tracking.snapshots.size(), 3u);
    EXPECT_TRUE(tracking.journals.empty());
}

TEST_F(Identities, AChangeOutlastsTheUploadOfAnOlderEnvelope) {
    ASSERT_EQ(0, support::inEarlierLaunch([] {
                  defaults().set("SharedUDID", QVariantMap{{"SharedUDID", "old"}});
                  support::set("analytics/primary", support::LoopbackService::deadUrl());
                  support::set("analytics/secondary", support::LoopbackService::deadUrl());
                  launch();
              }));
    defaults().set("SharedUDID", QVariantMap{{"SharedUDID", "new"}});
    launch();
    EXPECT_EQ(lastUpload().entry.device_info.device_id, "old");

    auto tracking = nextEntry().id_tracking;
    ASSERT_EQ(tracking.journals.size(), 1u);
    EXPECT_EQ(tracking.journals[0].old_id, "old");
    EXPECT_EQ(tracking.journals[0].new_id, "new");
    EXPECT_EQ(tracking.snapshots["oid"].version, 2);
}

TEST_F(Identities, OneThatKeepsChangingIsGivenUp) {
    wire::WireIdTracking stored;
    stored.snapshots.edit() = {{"mc", {"other", 1, 19}}};
    defaults().set("rdIDTracking", wire::toBytes(stored));
    defaults().set("rdmcVersionNum", 19);
    EXPECT_EQ(IdTracking().record().journals.get()->first().domain.value(), "mc");
    EXPECT_EQ(IdTracking().record().journals.get()->first().domain.value(), "idfv");
}

TEST_F(Identities, WrittenAfreshTheyForgetTheirHistory) {
    wire::WireIdTracking stored;
    stored.snapshots.edit() = {{"oid", {"other", 1, 5}}};
    defaults().set("rdIDTracking", wire::toBytes(stored));
    IdTracking tracking;
    ASSERT_EQ(tracking.record().snapshots.get()->value("oid").version.value(), 6);

    tracking.writeIdTracking();
    for (const auto &journal : *tracking.record().journals.get())
        EXPECT_FALSE(journal.old_id.isSet()) << journal.domain.get()->toStdString();
    EXPECT_EQ(tracking.record().snapshots.get()->value("oid").version.value(), 1);
    tracking.buildIdTracking();
    EXPECT_EQ(tracking.record().snapshots.get()->value("oid").version.value(), 1);
}

} // namespace
} // namespace analytics
