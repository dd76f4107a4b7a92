#include "bench/ratio.h"
#include "platform/random.h"
#include "platform/storage/files.h"
#include "platform/storage/pasteboard.h"
#include "support/companion.h"
#include "support/environment.h"
#include "wechat/client.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/metrics.h"
#include "wechat/metrics/store.h"

#include <QFile>

#include <sqlite3.h>

namespace {

using namespace wechat;
using namespace wechat::metrics;

constexpr int kEvents = 10'000;

/// The read and write calls that this thread has made.
qint64 ioCalls() {
    QFile counters("/proc/thread-self/io");
    if (!counters.open(QIODevice::ReadOnly))
        qFatal("The kernel does not count I/O");
    qint64 calls = 0;
    for (const QByteArray &line : counters.readAll().split('\n')) {
        if (line.startsWith("sysc"))
            calls += line.split(' ').last().toLongLong();
    }
    return calls;
}

qint64 ioCallsOf(const std::function<void()> &work) {
    const qint64 before = ioCalls();
    work();
    return ioCalls() - before;
}

void reporting() {
    const qint64 calls = ioCallsOf([] {
        for (int i = 0; i < 100; ++i)
            WXMetrics::trackCustomKeyValueEvent("tap", QVariantMap{{"n", i}});
    });
    bench::reportAtMost("Reads and writes by the caller of 100 reports", calls - ioCallsOf([] {}),
                        0, "");
    support::settle();
}

void insertDirectly(const QByteArray &text) {
    sqlite3 *database = nullptr;
    sqlite3_open(qUtf8Printable(platform::documentsDirectory() + "/baseline.db"), &database);
    sqlite3_exec(database,
                 "create table if not exists events(event_id INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                 "NULL, content TEXT, status INTEGER, send_count INTEGER, ts INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(database,
                       "insert into events(content, status, send_count,ts) values(?, 1, 0, 1)", -1,
                       &insert, nullptr);
    for (int i = 0; i < kEvents; ++i) {
        sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("The baseline's insert failed");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(database);
}

void storing() {
    constexpr int kRounds = 3;
    WXMetricsConfig::update([](auto &config) { config.maxStoreEventCount = 1'000'000; });
    const auto event = std::make_shared<WXMetricsCustomEvent>();
    event->eventID = "tap";
    event->kvs = QVariantMap{{"screen", "main"}};

    // In turns, so that a slow spell of a busy machine falls on both.
    const auto [stored, direct] = bench::bestTakingTurns(
        [&] {
            for (int i = 0; i < kEvents; ++i)
                WXMetricsStore::getInstance().storeEvent(event, false);
            platform::SerialQueue::drainAll();
        },
        [&] { insertDirectly(event->toJsonString().toUtf8()); }, kRounds);
    if (WXMetricsStore::getInstance().getStoredEventsNum() < kRounds * kEvents)
        qFatal("Events were lost");
    bench::reportAtMost("Storing 10,000 events, against SQLite directly", stored / direct, 1.5);
}

void sharing() {
    const support::Companion companion({"weixin"});
    const QByteArray image = platform::randomBytes(10 << 20);
    SendMessageToWXReq request;
    request.message = {.mediaObject = WXImageObject{image}};

    const double written = bench::seconds([&] {
        if (!platform::writeFile(platform::documentsDirectory() + "/image", image))
            qFatal("The baseline's write failed");
    });
    const double shared = bench::seconds(
        [&] {
            if (!WeChatClient::sendReq(request))
                qFatal("The share was refused");
        },
        9, [] { std::ignore = platform::Pasteboard::general().setText("copied"); });
    bench::reportAtMost("Sharing a 10 MiB image, against replacing a file", shared / written, 3);
}

} // namespace

void bench::run(const QStringList &) {
    support::setNetwork("none");
    WeChatClient::registerApp("wx6d0c2f91b4e87a35");
    support::settle();
    reporting();
    sharing();
    storing();
}
