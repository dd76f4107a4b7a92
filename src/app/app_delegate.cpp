#include "app/app_delegate.h"

#include "analytics/analytics.h"
#include "app/common/rating_prompt.h"
#include "app/home/home_drawer.h"
#include "app/network/wifi_save.h"
#include "app/screens/user_guide_view_controller.h"
#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/net/url_opening.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "platform/storage/user_defaults.h"
#include "platform/views/alert.h"
#include "platform/views/image_view.h"
#include "share/handlers/qq_handler.h"
#include "share/handlers/sina_handler.h"
#include "share/handlers/wechat_handler.h"
#include "share/sns_service.h"

namespace app {
namespace {

const QString kFirstLaunchKey = "firstLaunch";
constexpr double kRatingDelay = 5;
constexpr double kLaunchHold = 2;
constexpr double kLowBattery = 0.2;

} // namespace

AppDelegate::~AppDelegate() {
    platform::setIncomingUrlHandler({});
}

void AppDelegate::didFinishLaunching() {
    // First, so that the time that the other steps take is part of the hold and not added to it.
    holdLaunchPicture();
    showFirstScreen();
    registerSharePlatforms();
    rudorTrack();
    warnOfLowBattery();
    platform::callAfter(kRatingDelay, this, showAlert);
    window().show();

    platform::setIncomingUrlHandler(
        [this](const platform::RawUrl &url, const QString &) { return openURL(url); });
    platform::observe(platform::kWillTerminate, this,
                      [](const auto &) { applicationWillTerminate(); });
}

void AppDelegate::showAlert() {
    showRatingPrompt();
}

void AppDelegate::applicationWillTerminate() {
    WifiSave::shareWifiSave().saveContext();
}

bool AppDelegate::openURL(const platform::RawUrl &url) {
    return share::REZuzoviSnsService::handleOpenURL(url);
}

void AppDelegate::showFirstScreen() {
    auto drawer = makeHomeDrawer(platform::idiom() == platform::Idiom::Tablet ? 0.65 : 0.7);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (!defaults.flag(kFirstLaunchKey)) {
        defaults.set(kFirstLaunchKey, true);
        drawer->setCenterViewController(std::make_unique<UserGuideViewController>());
        drawer->setLeftDrawerViewController(nullptr);
    }
    window().setRootViewController(std::move(drawer));
}

void AppDelegate::registerSharePlatforms() {
    using namespace share;
    using platform::setting;
    const QString site = platform::serviceAddress("app/site");
    REZuzoviData::setAppKey(setting("app/key"));
    REZuzoviWechatHandler::setWXAppId(setting("app/wechat_id"), setting("app/wechat_secret"), site);
    REZuzoviSinaSSOHandler::openNewSinaSSOWithAppKey(setting("app/weibo_key"),
                                                     setting("app/weibo_secret"), site);
    REZuzoviQQHandler::setQQWithAppId(setting("app/qq_id"), setting("app/qq_key"), site);
    REZuzoviQQHandler::setSupportWebView(true);
}

void AppDelegate::rudorTrack() {
    using analytics::Analytics;
    Analytics::setCrashReportEnabled(false);
    Analytics::setAppVersion(platform::mainBundle().shortVersion);
    // The client does not know policy 5, and sends at launch instead.
    Analytics::startWithAppkey(platform::setting("app/key"), analytics::ReportPolicy(5));
}

void AppDelegate::warnOfLowBattery() {
    if (platform::batteryLevel().value_or(1) < kLowBattery)
        views::showNotice("提示", "电量不足20%", "确定");
}

void AppDelegate::holdLaunchPicture() {
    // A cover, because a window whose thread slept would look hung to the desktop.
    auto *cover = new views::Overlay(views::WindowLevel::Cover);
    cover->setAccessibleName("启动画面");
    const platform::Picture picture = platform::Picture::named("launch");
    views::fillParent(
        views::add<views::ImageView>(cover, {}, picture, views::ContentMode::AspectFill));
    // The picture is shown once per process: its full-screen rendering would be kept for nothing.
    platform::callAfter(kLaunchHold, cover, [cover, picture] {
        cover->remove();
        picture.forgetRenderings();
    });
}

} // namespace app
