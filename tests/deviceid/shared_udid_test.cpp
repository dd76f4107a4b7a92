#include "deviceid/shared_udid.h"

#include "platform/application/bundle.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/user_defaults.h"
#include "support/environment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace deviceid {
namespace {

const QString kZeros(40, '0');

platform::Pasteboard slot(int index) {
    return platform::Pasteboard::named("org.SharedUDID.slot." + QString::number(index));
}

void fillSlot(int index, const QVariant &record) {
    ASSERT_TRUE(slot(index).setData("org.SharedUDID", platform::archive(record).value()));
}

QVariantMap slotRecord(int index) {
    return platform::unarchive(slot(index).data("org.SharedUDID").value()).value().toMap();
}

QVariantMap recordOf(const QString &identifier) {
    return {{"SharedUDID", identifier}};
}

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

QVariantMap localRecord() {
    return defaults().value("SharedUDID").toMap();
}

TEST(SharedUDID, FirstApplicationMakesAnIdentifierAndKeepsIt) {
    SharedUDID udid;
    const auto first = udid.valueWithError();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(first.value).hasMatch());
    EXPECT_EQ(first.error,
              (platform::Error{
                  "org.SharedUDID", 0, {{"description", "SharedUDID succesfully retrieved"}}}));
    EXPECT_EQ(localRecord().keys(), (QStringList{"SharedUDID", "SharedUDID_appUID",
                                                 "SharedUDID_createdTS", "SharedUDID_slot"}));
    EXPECT_EQ(slotRecord(0)["SharedUDID"], first.value);
    EXPECT_EQ(slotRecord(0)["SharedUDID_slot"], "org.SharedUDID.slot.0");

    EXPECT_EQ(SharedUDID().value(), first.value);
    EXPECT_FALSE(slot(1).exists());

    slot(0).remove();
    EXPECT_EQ(udid.valueWithError().error.userInfo["description"],
              "SharedUDID in cache from first call");
    EXPECT_FALSE(slot(0).exists());
    SharedUDID().value();
    EXPECT_EQ(slotRecord(0)["SharedUDID"], first.value);
}

TEST(SharedUDID, NewcomerAdoptsTheMostFrequentAndTakesTheFirstFreeSlot) {
    fillSlot(0, recordOf("a"));
    ASSERT_TRUE(slot(1).setData("org.SharedUDID", "not an archive"));
    fillSlot(2, recordOf("b"));
    fillSlot(3, QVariantList{"not a record"});
    fillSlot(4, recordOf("c"));
    fillSlot(99, recordOf("b"));

    EXPECT_EQ(SharedUDID().value(), "b");
    EXPECT_EQ(slotRecord(1)["SharedUDID"], "b");
}

TEST(SharedUDID, OwnIdentifierWinsOverTheSlots) {
    fillSlot(0, recordOf("theirs"));
    defaults().set("SharedUDID", recordOf("ours"));
    const auto outcome = SharedUDID().valueWithError();
    EXPECT_EQ(outcome.value, "ours");
    EXPECT_EQ(outcome.error.code, 2);
}

TEST(SharedUDID, UnusableLocalRecordGetsTheChosenIdentifier) {
    for (int index = 0; index < 100; ++index)
        fillSlot(index, recordOf("common"));
    for (const QVariant &stored : {QVariant(QVariantMap{{"other", 1}}), QVariant("text")}) {
        defaults().set("SharedUDID", stored);
        EXPECT_EQ(SharedUDID().value(), "common");
        EXPECT_EQ(localRecord()["SharedUDID"], "common");
        EXPECT_FALSE(localRecord().contains("SharedUDID_slot"));
    }
}

TEST(SharedUDID, OptingOutGivesZerosUntilOptingIn) {
    SharedUDID udid;
    udid.setOptOut(true);
    const auto outcome = udid.valueWithError();
    EXPECT_EQ(outcome.value, kZeros);
    EXPECT_EQ(outcome.error.code, 1);
    EXPECT_EQ(SharedUDID().value(), kZeros);

    udid.setOptOut(false);
    EXPECT_EQ(udid.value(), slotRecord(0)["SharedUDID"].toString());
}

TEST(SharedUDID, ByBundleIdentifierOnlyASlotOptsOut) {
    const Options byBundle{.identity = Identity::BundleIdentifier};
    platform::setMainBundle({.identifier = "com.example.app"});
    const QDateTime date = QDateTime::fromSecsSinceEpoch(86400);
    defaults().set("SharedUDID", QVariantMap{{"SharedUDID", "a"}, {"SharedUDID_optOutTS", date}});
    EXPECT_EQ(SharedUDID(byBundle).value(), "a");

    defaults().remove("SharedUDID");
    fillSlot(0, QVariantMap{{"SharedUDID", "a"},
                            {"SharedUDID_bundleid", "com.example.app"},
                            {"SharedUDID_optOutTS", date}});
    const auto outcome = SharedUDID(byBundle).valueWithError();
    EXPECT_EQ(outcome.value, kZeros);
    EXPECT_EQ(outcome.error.userInfo["description"],
              "Application com.example.app is opted-out from SharedUDID as of "
              "1970-01-02 00:00:00 +0000");
    EXPECT_EQ(localRecord()["SharedUDID_bundleid"], "com.example.app");
    EXPECT_EQ(localRecord()["SharedUDID_optOutTS"], date);
    EXPECT_FALSE(slot(1).exists());
}

TEST(SharedUDID, AnotherNameHasSlotsOfItsOwn) {
    fillSlot(0, recordOf("common"));
    const auto outcome = SharedUDID({.name = "WBSharedUDID"}).valueWithError();
    EXPECT_NE(outcome.value, "common");
    EXPECT_EQ(outcome.error.domain, "org.WBSharedUDID");
    EXPECT_EQ(defaults().value("WBSharedUDID").toMap()["WBSharedUDID"], outcome.value);
    EXPECT_TRUE(platform::Pasteboard::named("org.WBSharedUDID.slot.0").data("org.WBSharedUDID"));
}

TEST(Steps, ASlotIsWrittenAndReadAsTheSchemeDoesAndAFreshIdentifierIsNew) {
    const SharedUDID udid;
    const QString name = "org.SharedUDID.slot.7";
    EXPECT_TRUE(udid._getDictFromPasteboard(name).isEmpty());
    ASSERT_TRUE(udid._setDict(recordOf("abc"), name));
    EXPECT_EQ(slotRecord(7), recordOf("abc"));
    EXPECT_EQ(udid._getDictFromPasteboard(name), recordOf("abc"));

    fillSlot(8, QVariantList{1, 2});
    EXPECT_TRUE(udid._getDictFromPasteboard("org.SharedUDID.slot.8").isEmpty());
    ASSERT_TRUE(slot(9).setData("org.SharedUDID", "not an archive"));
    EXPECT_TRUE(udid._getDictFromPasteboard("org.SharedUDID.slot.9").isEmpty());

    const QString fresh = udid._generateFreshSharedUDID();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(fresh).hasMatch())
        << fresh.toStdString();
    EXPECT_NE(fresh, udid._generateFreshSharedUDID());
}

} // namespace
} // namespace deviceid
