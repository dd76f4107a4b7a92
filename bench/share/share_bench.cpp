#include "bench/ratio.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "share/handlers/qq_handler.h"
#include "share/handlers/sina_handler.h"
#include "share/handlers/wechat_handler.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/share_peers.h"

using namespace share;
using platform::setting;

void bench::run(const QStringList &) {
    const support::Companion companions(support::kWechatSchemes + support::kQQSchemes +
                                        support::kWeiboSchemes);
    REZuzoviWechatHandler::setWXAppId(setting("app/wechat_id"), "secret", "http://site/");
    REZuzoviSinaSSOHandler::openNewSinaSSOWithAppKey(setting("app/weibo_key"), "secret",
                                                     "http://site/");
    REZuzoviQQHandler::setQQWithAppId(setting("app/qq_id"), "key", "http://site/");
    const support::LogCapture quiet;

    // Each share writes a pasteboard whatever its size, which weighs on a small picture.
    const QImage own = platform::Picture::named("weixinerweima").toImage();
    const QImage photo = platform::Picture::named("background2").toImage().scaled(2448, 3264);
    // A share to Weibo also archives the message with its class names and replaces the
    // pasteboard's file, about 0.15 ms whatever the picture: 0.85 of the small picture's encoding
    // at best, in 2,000 rounds on a quiet machine, and more on a busy one, where creating a file
    // waits on the files that were deleted of late. A photo hides that cost.
    for (const auto &[kind, image, weiboTarget] :
         {std::tuple{"the application's picture", own, 2.5}, {"a photo", photo, 2.0}}) {
        const std::pair<QString, std::function<void()>> baselines[] = {
            {kWechatSession,
             [&] {
                 REZuzoviSnsHandler::scaleAndComplessImage(image, {200, 200});
             }},
            {kQQ,
             [&] {
                 platform::encodePng(REZuzoviSnsHandler::scaleImage(image, {150, 150}));
             }},
            {kSina, [&] { platform::encodeJpeg(image, 0.9); }}};
        const auto service = std::make_shared<REZuzoviControllerService>();
        service->socialData = {.shareText = "text", .shareImage = image};
        for (const auto &[name, baseline] : baselines) {
            const auto &tap =
                REZuzoviSnsPlatformManager::getSocialPlatformWithName(name)->snsClickHandler;
            // In turns, so that a slow spell of a busy machine falls on both.
            const std::vector<double> best =
                bestTakingTurns({[&] { tap(nullptr, service); }, baseline}, 21, {support::settle});
            const double sharing = best[0];
            const double encoding = best[1];
            reportAtMost(QString("tap to launch on %1 with %2, to scaling and encoding it (%3 ms)")
                             .arg(name, kind)
                             .arg(1000 * encoding, 0, 'f', 2),
                         sharing / encoding, name == kSina ? weiboTarget : 2);
        }
    }
}
