#include "bench/ratio.h"
#include "push/push.h"
#include "support/environment.h"
#include "support/loopback_service.h"

using push::Push;
using support::LoopbackService;

void bench::run(const QStringList &) {
    LoopbackService service;
    support::set("push/service", service.url());
    Push::startWithAppkey("key");

    int serial = 0;
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"registerDeviceToken",
         [&] { Push::registerDeviceToken(QByteArray::number(++serial).rightJustified(32, '0')); }},
        {"sendClickReportForRemoteNotification",
         [&] {
             Push::sendClickReportForRemoteNotification(QVariantMap{{"d", ++serial}});
         }},
        {"addTag", [] { Push::addTag("tag"); }},
        {"addAlias", [] { Push::addAlias("name", "type"); }}};

    QMap<QString, double> answering;
    for (const auto fault : {LoopbackService::Fault::None, LoopbackService::Fault::Stall}) {
        service.answer("*", {.body = R"({"success":"ok"})", .fault = fault});
        for (const auto &[name, call] : calls) {
            const double time = seconds(call, 101, support::settle);
            if (fault == LoopbackService::Fault::None)
                answering[name] = time;
            else
                reportAtMost(QString("%1 with the service stalled, to with it answering").arg(name),
                             time / answering[name], 2);
        }
    }
}
