#include "bench/ratio.h"

#include "platform/random.h"
#include "platform/storage/files.h"
#include "platform/storage/user_defaults.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "weibo/identity/aid_manager.h"
#include "weibo/statistics/record_manager.h"
#include "weibo/weibo_client.h"

#include <QFile>

namespace {

using namespace weibo;

void measureShare() {
    const support::Companion application({"weibosdk"});
    const QByteArray image = platform::randomBytes(10 << 20);
    const double share = bench::seconds([&] {
        if (!WeiboClient::sendRequest(
                WBSendMessageToWeiboRequest::requestWithMessage({"", WBImageObject{image}})))
            qFatal("The share was refused.");
    });
    const double write =
        bench::seconds([&] { (void)platform::writeFile(support::homePath("image"), image); });
    bench::reportAtMost("a share of 10 MiB: time to replacing a file", share / write, 3);
}

qint64 writeCallsOfThisThread() {
    QFile counters("/proc/thread-self/io");
    if (!counters.open(QIODevice::ReadOnly))
        qFatal("The kernel does not count I/O.");
    return counters.readAll().split('\n').value(3).mid(7).toLongLong();
}

void measureRecording() {
    const qint64 before = writeCallsOfThisThread();
    for (int index = 0; index < 1000; ++index)
        WeiboClient::event("tap");
    bench::reportAtMost("1,000 events: the caller's writes",
                        double(writeCallsOfThisThread() - before), 0, " calls");
}

double uploadSeconds(int count) {
    const auto prepare = [count] {
        platform::UserDefaults::standard().remove("WBStatisticsManagerLastUploadSuccessTimestamp");
        WBDBObjectStore &store = WBDBObjectStore::sharedStore();
        store.setBufferSize(count);
        for (int index = 0; index < count; ++index)
            store.addObject({.eventID = QString::number(index), .time = platform::now() - 1});
        store.flushBuffers();
        support::settle();
    };
    const auto upload = [] {
        WeiboClient::forceUploadRecords();
        if (!support::waitUntil(
                [] { return WBStatisticsRecordManager::lastUploadSuccessTimestamp() > 0; }))
            qFatal("The upload failed.");
        support::settle();
    };
    return bench::seconds(upload, 9, prepare);
}

} // namespace

void bench::run(const QStringList &) {
    support::LoopbackService service;
    service.answer("*", {.body = R"({"result":"OK"})"});
    support::set("weibo/open_api", service.url());
    WBAidManager::setAid("AID");
    WeiboClient::registerApp("KEY");
    WeiboClient::setStatisticsEnabled(true);

    measureShare();
    reportAtMost("an upload of 10,000 records: time to one of 1,000",
                 uploadSeconds(10'000) / uploadSeconds(1'000), 12);
    measureRecording();
}
