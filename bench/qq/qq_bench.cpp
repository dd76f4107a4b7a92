#include "bench/ratio.h"
#include "platform/random.h"
#include "platform/storage/files.h"
#include "qq/login/qq_oauth.h"
#include "qq/share/limits.h"
#include "qq/share/qq_share_client.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/loopback_service.h"

namespace {

constexpr int kRounds = 21;

void share(const qq::ObjectPointer &object) {
    if (qq::QQShareClient::sendReq(qq::SendMessageToQQReq(object)) != qq::QQApiSendResult::Sent)
        qFatal("the share was refused");
}

void measureLargestImage() {
    const QByteArray bytes = platform::randomBytes(qq::kMaxDataBytes);
    const auto image = qq::QQApiImageObject::objectWithData(bytes, {}, "title", {});
    const auto replaceFile = [&] {
        if (!platform::writeFile(platform::xdgDataHome() + "/baseline", bytes))
            qFatal("the baseline could not be written");
    };
    const double baseline = bench::seconds(replaceFile, kRounds);
    const double sharing = bench::seconds([&] { share(image); }, kRounds, support::settle);
    bench::reportAtMost("QQ share of the largest image / replacing a file", sharing / baseline, 3);
}

/// A share as the adapter makes it, with a new session and so with both configuration fetches.
double secondsOfShareWith(const QString &servers) {
    for (const char *key : {"connect_cgi", "share_cgi", "app_support", "speed_report"})
        support::set(QString("qq/") + key, servers);
    const auto shareText = [] {
        const qq::QQOAuth session("1104937162", {});
        share(qq::QQApiTextObject::objectWithText("text"));
    };
    return bench::seconds(shareText, kRounds, support::settle);
}

void measureStalledServers() {
    support::LoopbackService answering;
    support::LoopbackService stalled;
    answering.answer("*", {.body = R"({"ret":0})"});
    stalled.answer("*", {.fault = support::LoopbackService::Fault::Stall});
    const double baseline = secondsOfShareWith(answering.url());
    bench::reportAtMost("QQ share while the servers stall / while they answer",
                        secondsOfShareWith(stalled.url()) / baseline, 2);
}

} // namespace

void bench::run(const QStringList &) {
    const support::Companion qqApp({"mqq", "mqqapi", "mqqopensdkapiV2"});
    const qq::QQOAuth session("1104937162", {});
    measureLargestImage();
    measureStalledServers();
}
