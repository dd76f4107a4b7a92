#include "platform/data/raw_url.h"
#include "platform/storage/files.h"
#include "platform/storage/keychain.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/property_list.h"
#include "platform/storage/sqlite.h"
#include "platform/storage/user_defaults.h"
#include "support/environment.h"

#include <QDir>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace platform {
namespace {

/// Python's reading of a property list, which shares no code with ours.
QString readByPython(const QByteArray &bytes, const QString &expression) {
    QProcess python;
    python.start("/usr/bin/python3", {"-c", "import plistlib, sys\n"
                                            "p = plistlib.loads(sys.stdin.buffer.read())\n"
                                            "print(" +
                                                expression + ")"});
    python.write(bytes);
    python.closeWriteChannel();
    python.waitForFinished();
    return python.readAllStandardOutput().trimmed() + python.readAllStandardError();
}

/// A binary list of arrays, each holding the given objects; the first is the root.
QByteArray listOfArrays(const QList<QList<quint32>> &arrays) {
    const auto bigEndian = [](auto number) {
        number = qToBigEndian(number);
        return QByteArray(reinterpret_cast<const char *>(&number), sizeof number);
    };
    QByteArray bytes = "bplist00";
    QByteArray offsets;
    for (const QList<quint32> &array : arrays) {
        offsets += bigEndian(quint32(bytes.size()));
        bytes += char(0xA0 + array.size());
        for (const quint32 child : array)
            bytes += bigEndian(child);
    }
    return bytes + offsets + QByteArray(6, 0) + "\4\4" + bigEndian(quint64(arrays.size())) +
           bigEndian(quint64(0)) + bigEndian(quint64(bytes.size()));
}

QVariant uid(quint64 index) {
    return QVariant::fromValue(Uid{index});
}

QByteArray archiveOf(QVariantList objects) {
    objects.prepend(QString("$null"));
    return *serializePropertyList(QVariantMap{{"$archiver", "NSKeyedArchiver"},
                                              {"$top", QVariantMap{{"root", uid(1)}}},
                                              {"$objects", objects}});
}

TEST(Files, AFailedWriteLeavesTheOldFileWholeAndNothingElse) {
    const QString path = documentsDirectory() + "/folder/file";
    ASSERT_TRUE(writeFile(path, "old"));
    EXPECT_EQ(QFile::permissions(path) & 0xFF, 0);
    EXPECT_EQ(QFile::permissions(documentsDirectory() + "/folder") & 0xFF, 0);
    {
        const support::FullDisk full(5);
        EXPECT_FALSE(writeFile(path, "far too long"));
    }
    EXPECT_FALSE(writeFile(path + "/below", "a file is no folder"));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(QDir(documentsDirectory() + "/folder").entryList(QDir::Files | QDir::Hidden).size(),
              1);
}

TEST(PropertyList, LargeDataKeepsItsPlace) {
    const QByteArray first(64 << 10, 'a');
    const QByteArray second(3 << 20, 'b');
    const QVariant value = QVariantMap{
        {"list", QVariantList{first, QByteArray("small"), second, first}}, {"text", "after"}};
    const QByteArray bytes = serializePropertyList(value).value();
    EXPECT_TRUE(parsePropertyList(bytes) == value);
    EXPECT_TRUE(serializePropertyList(value) == bytes);
    EXPECT_TRUE(parsePropertyList(*serializePropertyList(value, PropertyListFormat::Xml)) == value);
}

TEST(PropertyList, KeepsEveryTypeInBothFormats) {
    const QVariantMap value = {{"text", "咖啡厅 😀 <&>"},
                               {"empty", ""},
                               {"data", QByteArray("\0\xFF", 2)},
                               {"no data", QByteArray("")},
                               {"flag", true},
                               {"negative", qint64(-5)},
                               {"large", qint64(1) << 62},
                               {"real", 0.1},
                               {"date", QDateTime::fromSecsSinceEpoch(1'700'000'000)},
                               {"list", QVariantList{qint64(1), QVariantMap{}}}};
    for (const auto format : {PropertyListFormat::Binary, PropertyListFormat::Xml}) {
        const QByteArray bytes = serializePropertyList(value, format).value();
        EXPECT_EQ(parsePropertyList(bytes), QVariant(value));
        EXPECT_EQ(readByPython(bytes, "p['text'], p['negative'], p['date']"),
                  "咖啡厅 😀 <&> -5 2023-11-14 22:13:20");
        for (qsizetype size = 0; size < bytes.trimmed().size(); ++size)
            EXPECT_EQ(parsePropertyList(bytes.left(size)), std::nullopt) << size;
    }
    EXPECT_EQ(serializePropertyList(QVariantList{QVariant::fromValue(nullptr)}), std::nullopt);
}

TEST(PropertyList, RefusesCyclesDepthAndUnfolding) {
    const auto chain = [](quint32 length, int width) {
        QList<QList<quint32>> arrays;
        for (quint32 i = 1; i <= length; ++i)
            arrays.append(QList<quint32>(i < length ? width : 0, i));
        return listOfArrays(arrays);
    };
    EXPECT_TRUE(parsePropertyList(chain(5, 2)));
    EXPECT_FALSE(parsePropertyList(listOfArrays({{1}, {0}})));
    EXPECT_FALSE(parsePropertyList(chain(200'000, 1)));
    EXPECT_FALSE(parsePropertyList(chain(60, 14)));
    for (const int depth : {19'000, 500'000}) {
        EXPECT_FALSE(parsePropertyList("<plist>" + QByteArray("<array>").repeated(depth) +
                                       QByteArray("</array>").repeated(depth) + "</plist>"));
    }
}

TEST(KeyedArchive, WritesTheLayoutThatCompanionsRead) {
    const ArchivedObject object = {
        .classes = {"News", "Item"},
        .fields = {{"url", QVariant::fromValue(RawUrl("A://b-/%7e"))},
                   {"absent", QVariant()},
                   {"more",
                    QVariantMap{{"when", QDateTime::fromMSecsSinceEpoch(978'307'201'500)},
                                {"list", QVariantList{"x", QVariant::fromValue(nullptr)}}}}},
        .scalars = {{"flag", qint64(3)}}};
    const QByteArray bytes = archive(QVariant::fromValue(object)).value();

    EXPECT_EQ(readByPython(bytes, "p['$version'], (o := p['$objects'])[0], "
                                  "(r := o[p['$top']['root'].data])['flag'], "
                                  "o[r['$class'].data]['$classes'], "
                                  "o[o[r['url'].data]['NS.relative'].data], "
                                  "[x['NS.time'] for x in o if 'NS.time' in x]"),
              "100000 $null 3 ['News', 'Item', 'NSObject'] A://b-/%7e [1.5]");
    EXPECT_EQ(unarchive(bytes, {"News"}), QVariant::fromValue(object));
    EXPECT_EQ(unarchive(bytes, {"Item"}), std::nullopt);
}

TEST(KeyedArchive, ReadsMutableFormsAndRefusesBadReferences) {
    const auto array = [](const QVariantList &items) {
        return QVariantMap{{"$class", uid(2)}, {"NS.objects", items}};
    };
    const QVariantMap arrayClass = {{"$classname", "NSMutableArray"}};
    EXPECT_EQ(unarchive(archiveOf({array({uid(3)}), arrayClass,
                                   QVariantMap{{"$class", uid(4)}, {"NS.string", "text"}},
                                   QVariantMap{{"$classname", "NSMutableString"}}})),
              QVariant(QVariantList{"text"}));
    EXPECT_FALSE(unarchive(archiveOf({array({uid(1), uid(1)}), arrayClass})));
    EXPECT_FALSE(unarchive(archiveOf({array({uid(9)}), arrayClass})));
    EXPECT_FALSE(unarchive(archiveOf({array({"no reference"}), arrayClass})));

    QVariantList doubling = {array({uid(3)}), arrayClass};
    for (int index = 3; index < 70; ++index)
        doubling.append(array({uid(index + 1), uid(index + 1)}));
    EXPECT_FALSE(unarchive(archiveOf(doubling << QVariant("leaf"))));
}

TEST(UserDefaults, SurviveARestartARefusedValueAndAFullDisk) {
    const QString path = dataDirectory() + "/test.plist";
    {
        UserDefaults defaults(path);
        defaults.set("count", "0137");
        defaults.set("bad", QVariantList{QVariant()});
        defaults.set("gone", 1);
        defaults.remove("gone");
        ASSERT_TRUE(defaults.synchronize());
        {
            const support::LogCapture log;
            const support::FullDisk full;
            defaults.set("nested", QVariantMap{{"flag", true}});
            EXPECT_FALSE(defaults.synchronize());
        }
        EXPECT_TRUE(defaults.synchronize());
    }
    const UserDefaults defaults(path);
    EXPECT_EQ(defaults.all().keys(), (QStringList{"count", "nested"}));
    EXPECT_EQ(defaults.integer("count"), 137);
}

TEST(UserDefaults, ADamagedFileIsMovedAside) {
    const QString path = dataDirectory() + "/defaults.plist";
    ASSERT_TRUE(writeFile(path, "noise"));
    UserDefaults::standard().set("key", 1);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(readFile(path + ".damaged"), "noise");
}

TEST(Pasteboard, IsAFileThatNoNameCanMoveAndThatReadingDoesNotCreate) {
    const Pasteboard board = Pasteboard::named("../a b/@general");
    EXPECT_EQ(board.path(), xdgDataHome() + "/pasteboards/..%2Fa%20b%2F%40general.plist");
    EXPECT_TRUE(board.items().isEmpty());
    EXPECT_FALSE(board.exists());

    ASSERT_TRUE(board.setText("你好"));
    EXPECT_EQ(readByPython(*readFile(board.path()), "p[0]['public.utf8-plain-text'].decode()"),
              "你好");
    ASSERT_TRUE(board.setData("content", "bytes"));
    EXPECT_EQ(board.text(), std::nullopt);

    ASSERT_TRUE(writePropertyList(board.path(), QVariantList{"text", QVariantMap{{"content", 5}}}));
    EXPECT_EQ(board.data("content"), std::nullopt);
}

// The general pasteboard is replaced without waiting for the disk, which must not make it any less
// atomic: a process killed at any moment leaves the one or the other whole. The two differ in size,
// so that a file written in place would show a cut.
TEST(Pasteboard, AKillWhileItIsReplacedLeavesTheOldOrTheNewWhole) {
    const Pasteboard board = Pasteboard::general();
    const QList<Pasteboard::Item> large = {{{"public.data", QByteArray(2 << 20, 'a')}}};
    const QList<Pasteboard::Item> small = {{{"public.data", QByteArray(1000, 'b')}}};
    ASSERT_TRUE(board.setItems(large));
    for (int round = 0; round < 12; ++round) {
        const int killedAfter = 500 + round * 900;
        const auto replacing = [&] {
            std::thread([killedAfter] {
                std::this_thread::sleep_for(std::chrono::microseconds(killedAfter));
                std::raise(SIGKILL);
            }).detach();
            for (int write = 0;; ++write)
                std::ignore = board.setItems(write % 2 ? large : small);
        };
        EXPECT_EQ(support::inEarlierLaunch(replacing), 128 + SIGKILL);
        const QList<Pasteboard::Item> left = board.items();
        EXPECT_TRUE(left == large || left == small) << "after " << killedAfter << " µs";
    }
}

TEST(Keychain, WithoutASecretServiceUsesAFileAndSaysSoOnce) {
    const support::LogCapture log;
    ASSERT_TRUE(writeSecret("service", "one", "first"));
    ASSERT_TRUE(writeSecret("service", "two", "second"));
    ASSERT_TRUE(removeSecret("service", "one"));
    EXPECT_EQ(readSecret("service", "one").value(), std::nullopt);
    EXPECT_EQ(readSecret("service", "two").value(), "second");
    EXPECT_EQ(secretNames().value(), QList<SecretName>({{"service", "two"}}));
    EXPECT_EQ(log.lines().filter("no Secret Service").size(), 1);
}

TEST(Sqlite, BindsValuesRollsBackAndRecognisesDamage) {
    const QString path = documentsDirectory() + "/test.sqlite";
    auto database = SqliteDatabase::open(path);
    ASSERT_TRUE(database->execute("CREATE TABLE t (a, b, c, d)"));
    const QVariantList row = {"'); --", QByteArray("\0", 1), qint64(1) << 40, QVariant()};
    ASSERT_TRUE(database->execute("INSERT INTO t VALUES (?, ?, ?, ?)", row));
    EXPECT_FALSE(database->transaction([&]() -> Result<void> {
        EXPECT_TRUE(database->execute("DELETE FROM t"));
        return failure("Test", 1, "changed its mind");
    }));
    EXPECT_EQ(database->execute("SELECT * FROM t").value(), QList<QVariantList>{row});

    ASSERT_TRUE(writeFile(path, QByteArray(4096, 'x')));
    EXPECT_TRUE(
        SqliteDatabase::isDamage(SqliteDatabase::open(path)->execute("SELECT * FROM t").error()));
}

TEST(Sqlite, RefusesWhatItCouldOnlyPartlyDo) {
    auto database = SqliteDatabase::open(":memory:");
    ASSERT_TRUE(database->execute("CREATE TABLE t (a, b)"));
    const struct {
        QString sql;
        QVariantList values;
    } refused[] = {
        {"INSERT INTO t VALUES (1, 1); DELETE FROM t", {}},
        {"INSERT INTO t VALUES (1, 1); CREATE TABLE u (a)", {}},
        {"INSERT INTO t VALUES (?, ?)", {1}},
        {"INSERT INTO t VALUES (?, ?)", {1, 2, 3}},
        {"INSERT INTO t VALUES (?, ?)", {1, QDateTime::currentDateTimeUtc()}},
        {" -- nothing", {}},
    };
    for (const auto &[sql, values] : refused)
        EXPECT_FALSE(database->execute(sql, values)) << sql.toStdString();
    EXPECT_EQ(database->execute("SELECT count(*) FROM t").value(), QList<QVariantList>{{0}});

    ASSERT_TRUE(database->execute("INSERT INTO t VALUES (?, ?);  -- one row\n", {QVariant(), 2}));
    EXPECT_EQ(database->execute("SELECT * FROM t").value(),
              (QList<QVariantList>{{QVariant(), qint64(2)}}));
}

TEST(Sqlite, ReadsTextFromAFileInUtf16) {
    auto database = SqliteDatabase::open(":memory:");
    ASSERT_TRUE(database->execute("PRAGMA encoding = 'UTF-16le'"));
    ASSERT_TRUE(database->execute("CREATE TABLE t (a)"));
    ASSERT_TRUE(database->execute("INSERT INTO t VALUES (?)", {"咖啡厅 Wi-Fi"}));
    EXPECT_EQ(database->execute("SELECT a FROM t").value(), QList<QVariantList>{{"咖啡厅 Wi-Fi"}});
}

} // namespace
} // namespace platform
