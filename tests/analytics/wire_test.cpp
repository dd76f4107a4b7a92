#include "analytics/thrift/archiving.h"
#include "analytics/thrift/description.h"
#include "analytics/thrift/log_entry_records.h"
#include "analytics/upload/log_entry_builder.h"

#include "support/environment.h"

#include <gtest/gtest.h>

namespace analytics::wire {
namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(text);
}

WireLogEntry sampleEntry() {
    WireLogEntry entry{.client_stats = WireClientStats(), .app_info = WireAppInfo{.key = "键"}};
    entry.instant_msgs.edit().emplaceBack().events.edit().emplaceBack().properties.edit() = {
        {"n", {.long_value = 1LL << 40}}};
    entry.sessions.edit().emplaceBack().locations.edit() << WireLocation{1.5, 2.5, 3};
    entry.group_info.edit() = {{"RPT", -2}};
    return entry;
}

TEST(Wire, MessagesGatherASessionsEventsAndGiveEachErrorItsOwn) {
    Records records;
    records.add(EventRecord{{1, "s1"}, "first"});
    records.add(EventRecord{{2, "s2"}, "second"});
    records.add(ErrorRecord{{3, "s1"}, "broke"});
    records.add(EkvRecord{{4, "s1"}, "valued", {}, {{"n", 7}}});
    records.add(EkvRecord{{5, "s2"}, "game", {}, {}, 0, true});

    const QList<WireInstantMsg> messages = buildInstantMessages(records);
    ASSERT_EQ(messages.size(), 3);
    const auto names = [](const WireInstantMsg &message) {
        QStringList names;
        for (const WireEvent &event : message.events.value().value_or(QList<WireEvent>()))
            names << *event.name.get();
        return names;
    };
    EXPECT_EQ(*messages[0].id.get(), "s1");
    EXPECT_EQ(names(messages[0]), QStringList{"first"});
    EXPECT_EQ(names(messages[1]), QStringList{"second"});
    EXPECT_EQ(*messages[2].errors.get()->at(0).context.get(), "broke");
    EXPECT_EQ(names(messages[2]), QStringList{"valued"});
    EXPECT_EQ(messages[2].events.get()->at(0).properties.get()->value("n").long_value.value(), 7);
}

TEST(Wire, WritesOnlyWhatIsSetAndPresent) {
    EXPECT_EQ(toBytes(WireIdSnapshot()), hex("00"));
    EXPECT_EQ(toBytes(WireIdSnapshot{"a", 1, 2}),
              hex("0b0001 00000001 61  0a0002 0000000000000001  080003 00000002  00"));
    EXPECT_EQ(toBytes(WireResponse{1, std::nullopt, std::nullopt}), hex("080001 00000001 00"));
    EXPECT_EQ(toBytes(WireClientStats()), hex("080001 00000000 080002 00000000 00"));
    EXPECT_EQ(toBytes(WireDeviceInfo{.device_name = ""}), hex("0b0011 00000000 00"));
    EXPECT_EQ(toBytes(WireSession{.pages = QList<WirePage>()}), hex("0f0005 0c 00000000 00"));
    EXPECT_EQ(toBytes(WireLocation{.lat = 1.0}), hex("040001 3ff0000000000000 00"));
}

TEST(Wire, ValidationNamesTheFirstRequiredFieldThatIsNotSet) {
    WireIdSnapshot snapshot{std::nullopt, 7, 1};
    EXPECT_TRUE(validate(snapshot));
    snapshot.ts.unset();
    snapshot.version.unset();
    EXPECT_EQ(validate(snapshot).error().description(), "Required field 'ts' is not set.");
    EXPECT_EQ(description(snapshot), R"x(IdSnapshot(identity:"(null)",ts:7,version:1))x");
    EXPECT_EQ(description(WireControlPolicy{WireLatent{3, 60}}),
              "ControlPolicy(latent:Latent(latency:3,interval:60))");
}

TEST(Wire, ReadingSkipsTheUnknownAndKeepsTheLastOfARepeat) {
    const auto snapshot = fromBytes<WireIdSnapshot>(
        hex("0b0001 00000001 ff  080002 00000009  0c0009 080001 00000001 00"
            "080003 00000001  080003 00000002  00"));
    EXPECT_TRUE(snapshot.identity.isSet());
    EXPECT_EQ(toBytes(snapshot), hex("080003 00000002 00"));

    // The second list replaces the first, whatever it says of its elements.
    const auto session = fromBytes<WireSession>(
        hex("0f0005 0c 00000002 00 00  0f0005 08 00000001 0b0001 00000001 61 00  00"));
    EXPECT_EQ(toBytes(session), hex("0f0005 0c 00000001 0b0001 00000001 61 00  00"));
}

TEST(Wire, AFaultKeepsOnlyTheFieldsThatWereReadWhole) {
    const QByteArray faults[] = {
        "",
        hex("0b0002 3fffffff 61"),
        hex("0b0002 ffffffff"),
        hex("0c0003 080002 00000007 0d0001 0b0c 7fffffff"),
        hex("0c0003 0d0001 0b0c 00000001 00000001 ff 00 00 00"),
        hex("0f0009 00 00000009"),
        hex("0f0009 ee 00000001 00"),
        hex("7f0009 00"),
        hex("0c0009").repeated(100'000),
    };
    for (const QByteArray &fault : faults) {
        const support::LogCapture log;
        const auto response = fromBytes<WireResponse>(hex("080001 00000001") + fault);
        EXPECT_EQ(toBytes(response), hex("080001 00000001 00"));
        EXPECT_TRUE(log.contains("Exception occurred: ")) << fault.left(20).toHex().toStdString();
    }
}

TEST(Wire, AWholeTreeSurvivesTheProtocolAndAnArchive) {
    const QByteArray bytes = toBytes(sampleEntry());
    EXPECT_EQ(toBytes(fromBytes<WireLogEntry>(bytes)), bytes);
    const QByteArray archived = archive(sampleEntry()).value();
    EXPECT_EQ(toBytes(unarchive<WireLogEntry>(archived).value()), bytes);
    EXPECT_FALSE(unarchive<WireLogEntry>(archive(WireLatent()).value()));

    WireClientStats stats;
    stats.successful_requests.unset();
    EXPECT_EQ(toBytes(unarchive<WireClientStats>(*archive(stats)).value()),
              hex("080002 00000000 00"));
    EXPECT_TRUE(unarchive<WireResponse>(*archive(WireResponse{1, std::nullopt}))->msg.isSet());
}

} // namespace
} // namespace analytics::wire
