#include "analytics/util.h"

#include "analytics/upload/job.h"
#include "analytics/upload/utility.h"
#include "platform/clock.h"
#include "support/environment.h"

#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace analytics {
namespace {

using Utils = AnalyticsUtils;

QString printedBy(const std::function<void()> &work) {
    testing::internal::CaptureStdout();
    work();
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

TEST(Utils, LookUpsTolerateAnything) {
    const QVariantMap values{{"five", 5},
                             {"text", " 12 "},
                             {"junk", "12x"},
                             {"", "empty"},
                             {"null", QVariant::fromValue(nullptr)}};
    EXPECT_EQ(Utils::getStringFromDictionary(values, "five"), "5");
    for (const char *key : {"", "null", "missing"})
        EXPECT_EQ(Utils::getStringFromDictionary(values, key), "");
    EXPECT_EQ(Utils::getIntergerFromDictionary(values, "text"), 12);
    EXPECT_EQ(Utils::getIntergerFromDictionary(values, "junk"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Utils::getDictionaryFromDictionary(QVariantMap{{"k", values}}, "k"), values);
    EXPECT_TRUE(Utils::getDictionaryFromDictionary("no dictionary", "k").isEmpty());
    EXPECT_TRUE(Utils::isPureFloat("-1.5e3\n"));
    EXPECT_FALSE(Utils::isPureFloat("1.5.2"));
}

TEST(Utils, TextsAndQueries) {
    EXPECT_EQ(Utils::dictionaryWithQueryString("a=1&b&c=2=3&a=%41"),
              (QMap<QString, QString>{{"a", "A"}}));
    EXPECT_EQ(Utils::queryStringWithDictionary({{"a b", "é /"}, {"c", ""}}), "a b=%C3%A9%20%2F&c=");
    EXPECT_EQ(Utils::md5Value(QString("a") + QChar(0) + "b"), "0CC175B9C0F1B6A831C399E269772661");
    EXPECT_EQ(Utils::base64Encode("é"), "w6k=");

    EXPECT_EQ(Utils::subString("a😀b", QStringConverter::Utf8, 4), "a");
    EXPECT_EQ(Utils::subString("a😀b", QStringConverter::Utf16LE, 6), "a😀");
    EXPECT_EQ(Utils::subString("é", QStringConverter::Utf8, 1), "é");
    EXPECT_FALSE(Utils::subString("", QStringConverter::Utf8, 1));
}

TEST(Utils, DigestsAndTheirText) {
    using Util = AnalyticsUtil;
    EXPECT_EQ(Util::md5("a"), "0CC175B9C0F1B6A831C399E269772661");
    EXPECT_EQ(Util::md5BytesWithString("a").toHex(), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(Util::md5DataWithData(QByteArray("a\0b", 3)).size(), 16);
    EXPECT_NE(Util::md5DataWithData(QByteArray("a\0b", 3)), Util::md5BytesWithString("a"));
    EXPECT_EQ(Util::sha1WithString("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Util::bytesToHexString("\x0a\xff", 2), "0aff");
    EXPECT_EQ(Util::bytesToHexString("\x0a\xff", 0), "");
    EXPECT_EQ(Util::bytesToHexString("\x0a\xff", -1), "");
    EXPECT_EQ(Util::returnCheck(QVariant()), QString(""));
    EXPECT_EQ(Util::returnCheck(3), 3);
    EXPECT_TRUE(Util::isEmptyString(" \n\t"));
    EXPECT_EQ(Util::deflatedData("aaaa"), AnalyticsDeflated::deflatedData("aaaa"));
    EXPECT_FALSE(Util::deflatedDataPrefixedWith("p", 10, "aaaa"));
}

TEST(Utils, ConsoleLogPrintsOnlyWhenOpen) {
    platform::ConsoleLog &log = Utils::sharedInstance();
    EXPECT_EQ(printedBy([&] { log.outLog("m"); }), "");
    log.setOpenLog(true);
    log.setPrefix("RD");
    const QString line = printedBy([&] { log.outLog("m%%"); });
    EXPECT_TRUE(QRegularExpression(R"(^\[[\d:]{8}\.\d{3}\([ \d]{5,}\)\] - RD m%%%% \n\z)")
                    .match(line)
                    .hasMatch())
        << line.toStdString();
}

TEST(Utils, ViewsAreDumpedAsATree) {
    QWidget root;
    QWidget child(&root);
    QWidget grandchild(&child);
    QObject notAView(&root);
    QString dump = printedBy([&] { Utils::printViewHierarchy(&root, 1); });
    EXPECT_EQ(dump.remove(QRegularExpression(R"(\(.*\))")), "|QWidget\n|-|QWidget\n\n\n");
}

TEST(Utils, ImagesAreLaidOverEachOther) {
    QImage base(4, 4, QImage::Format_RGB32);
    base.fill(Qt::red);
    QImage top(2, 2, QImage::Format_RGB32);
    top.fill(Qt::blue);
    const QImage both = Utils::addImage(top, base);
    EXPECT_EQ(both.size(), QSize(8, 8));
    EXPECT_EQ(both.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(both.pixelColor(5, 5), QColor(Qt::red));
}

TEST(Utils, StoreSheetIsPresentedOnlyIfTheHostHasOne) {
    struct Sheet : platform::StoreSheet {
        void loadProduct(const QVariantMap &parameters, Completion done) override {
            steps << parameters["id"].toString();
            done({});
        }
        void present(QObject *) override { steps << "presented"; }
        QStringList steps;
    };
    const auto sheet = std::make_shared<Sheet>();
    QObject controller;
    const auto present = [&] {
        Utils::presentStoreProductForApp("42", &controller, [&](auto) { sheet->steps << "done"; });
    };
    present();
    Utils::setStoreSheetFactory([sheet] { return sheet; });
    present();
    EXPECT_EQ(sheet->steps, (QStringList{"42", "presented", "done"}));
}

TEST(DeviceFacts, FollowTheMachine) {
    for (const auto &[zone, hours] : {std::pair{"XXX-5:30", 5}, {"XXX+3:30", -3}}) {
        qputenv("TZ", zone);
        tzset();
        EXPECT_EQ(AnalyticsUtil::timezone(), hours);
    }
    EXPECT_EQ(AnalyticsUtil::resolutionString(), "1334 x 750");
    support::setNetwork("cellular");
    EXPECT_EQ(AnalyticsUtil::accessString(), "CellNetwork");
    support::set("device/model", "x86_64");
    EXPECT_EQ(AnalyticsUtil::accessString(), "WiFi");
}

TEST(Cipher, PadsToWholeBlocksAndRefusesOtherKeys) {
    const QByteArray key(16, 'k');
    const QByteArray plain(32, 'p');
    const QByteArray secret = AnalyticsUtility::AES128EncryptData(plain, key).value();
    EXPECT_EQ(secret.size(), 48);
    EXPECT_EQ(AnalyticsUtility::AES128DecryptData(secret, key), plain);
    EXPECT_FALSE(AnalyticsUtility::AES128DecryptData(secret.chopped(1), key));
    EXPECT_FALSE(AnalyticsUtility::AES128EncryptData(plain, "short"));
    EXPECT_EQ(AnalyticsDeflated::deflatedDataPrefixedWith("p", -1, ""),
              'p' + QByteArray::fromHex("789c030000000001"));
}

TEST(Files, MadeFoundListedSortedAndRemoved) {
    using Files = AnalyticsUtility;
    const QString folder = support::homePath("files");
    EXPECT_FALSE(Files::makeAbsDir(folder + "/inner")) << "the folder above is not made";
    ASSERT_TRUE(Files::makeAbsDir(folder));
    EXPECT_FALSE(QFileInfo(folder).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
    EXPECT_TRUE(Files::isExistAtPath(folder));

    for (const QString name : {"b", "a", ".hidden"}) {
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setFileTime(QDateTime::fromSecsSinceEpoch(name == "b" ? 100 : 200),
                         QFileDevice::FileModificationTime);
    }
    QStringList items = Files::itemsInAbsDir(folder);
    Files::sortFileWithCreatedTime(items);
    EXPECT_EQ(items, (QStringList{folder + "/b", folder + "/a"}));
    Files::removeFile(folder + "/a");
    Files::removeFile(folder + "/missing");
    EXPECT_EQ(Files::itemsInAbsDir(folder), QStringList{folder + "/b"});

    // Envelopes are listed as the folder has them, and sent oldest first.
    const double now = platform::now();
    for (const auto &[name, age] : {std::pair("1_envelope.log", 10),
                                    {"2_envelope.log", 20},
                                    {"3_envelope.log.old", 30},
                                    {".4_envelope.log", 40}}) {
        QFile file(Files::rudorDirectory() + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(20, 'e')) == 20 &&
                    file.flush());
        file.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(now) - age),
                         QFileDevice::FileModificationTime);
    }
    QStringList listed;
    for (const QFileInfo &file : Files::envelopeFiles())
        listed << file.fileName();
    EXPECT_EQ(listed, (QStringList{"1_envelope.log", "2_envelope.log"}));
    EXPECT_EQ(AnalyticsJob::validateEnvelopeFiles(),
              (QStringList{Files::rudorDirectory() + "/2_envelope.log",
                           Files::rudorDirectory() + "/1_envelope.log"}));

    EXPECT_EQ(Files::generateEnvelopeFileNameWithTS("12"),
              Files::rudorDirectory() + "/12_envelope.log");
    EXPECT_NEAR(Files::durationNowWith1970TimeInterval(platform::now() - 60), 60, 1);
}

} // namespace
} // namespace analytics
