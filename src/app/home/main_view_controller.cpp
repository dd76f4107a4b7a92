#include "app/home/main_view_controller.h"

#include "app/common/confirmation.h"
#include "app/common/image_archive.h"
#include "app/home/home_notifications.h"
#include "app/network/current_network.h"
#include "app/screens/help_view_controller.h"
#include "app/screens/web_view_controller.h"
#include "feedback/feedback.h"
#include "platform/data/text.h"
#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "platform/storage/user_defaults.h"
#include "share/sns_service.h"
#include "ui/drawer/drawer_controller.h"

namespace app {
namespace {

using platform::Picture;
using platform::UserDefaults;
using views::Alert;
using views::AlertButton;

const QString kSwitchChangedKey = "isChange";
const QString kSwitchTextKey = "TEXT";
const QString kBackgroundChangedKey = "change";
const QString kBackgroundKey = "BGImageName";

bool isOnWifi() {
    const auto probe = platform::Reachability::withHostName(platform::setting("app/probe_host"));
    return probe.currentReachabilityStatus() == platform::NetworkStatus::Wifi;
}

} // namespace

void MainViewController::viewDidLoad() {
    view()->setBackgroundColor(Qt::white);
    if (ui::DrawerController *drawer = ui::drawerController(this))
        drawer->setShowsShadow(false);
    initWithMainView();

    const auto on = [this](const HomeNotification &change,
                           std::function<void(const QVariant &)> handler) {
        platform::observe(change.name, this, [key = change.key, handler](const auto &notification) {
            handler(notification.userInfo.value(key));
        });
    };
    on(kSwitchTextChange, [this](const QVariant &text) { changeText(text.toString()); });
    on(kFigureChange,
       [this](const QVariant &figure) { changeFigure(platform::integerOf(figure)); });
    on(kBackgroundChange, [this](const QVariant &name) { changeBGView(name.toString()); });
}

void MainViewController::initWithMainView() {
    m_main = views::add<MainView>(view(), views::screenBounds());
    m_main->bgView->setPicture(getImageWithSaveBGViewName(skinName(1)));
    m_counter = std::make_unique<InterceptCounter>(m_main->figureLabel);

    m_main->menu->onTap(this, [this] { controllerLeftView(); });
    m_main->open->onTap(this, [this] { open(); });
    m_main->help->onTap(this, [this] { enterHelp(); });
    m_main->share->onTap(this, [this] { enterShare(); });
    m_main->forum->onTap(this, [this] { enterWebVC(); });
    m_main->feedback->onTap(this, [this] { enter(); });
    m_main->startAnimations();
}

void MainViewController::controllerLeftView() {
    if (ui::DrawerController *drawer = ui::drawerController(this))
        drawer->toggleDrawerSide(ui::DrawerSide::Left, true);
}

void MainViewController::changeFigure(qint64 figure) {
    m_counter->show(figure);
}

void MainViewController::enterHelp() {
    present(std::make_unique<HelpViewController>(), true);
}

void MainViewController::enterWebVC() {
    present(std::make_unique<WebViewController>(), true);
}

void MainViewController::viewWillAppear(bool) {
    m_counter->storeCount();
    const UserDefaults &defaults = UserDefaults::standard();
    if (defaults.flag(kBackgroundChangedKey)) {
        const Picture skin = getImageWithSaveBGViewName(defaults.text(kBackgroundKey).value_or(""));
        // Without a background the white text could not be read.
        if (!skin.isNull())
            m_main->bgView->setPicture(skin);
    }
    if (defaults.flag(kSwitchChangedKey))
        showSwitch(defaults.text(kSwitchTextKey).value_or(kSwitchOffText));
}

void MainViewController::open() {
    // A wired machine counts as reachable "through Wi-Fi" too, but has no network to sign.
    const std::optional<Wifi> network = isOnWifi() ? currentNetwork() : std::nullopt;
    if (!network) {
        views::showNotice("Quorbela广告只支持WIFI网络", {}, "确定");
        return;
    }
    if (!WifiSave::shareWifiSave().findWifiBySSID(network->ssid, network->sign))
        return offerInstallation(*network);

    const bool on = !m_main->open->isSelected();
    changeText(on ? kSwitchOnText : kSwitchOffText);
    // Its one button acts, if only by closing it, so that neither Escape nor a tap beside it is a
    // way out: the confirmation stays its second unless the user answers it.
    closeSoon(Alert::showSheet({.buttons = {{.title = on ? "广告过滤开启成功" : "广告过滤已关闭",
                                             .action = [] {},
                                             .style = AlertButton::Style::Destructive}}}),
              &timerFireMethod);
}

void MainViewController::timerFireMethod(Alert *confirmation) {
    confirmation->dismiss();
}

void MainViewController::offerInstallation(const Wifi &network) {
    // Nothing reports whether the profile was installed, so the network is registered at once.
    const auto install = [network] {
        platform::openUrl(profileAddress(network));
        WifiSave::shareWifiSave().addWifi(network);
    };
    Alert::show({.title = "安装描述文件后请重启手机Wifi",
                 .buttons = {{"安装", install, AlertButton::Style::Preferred}, {"取消"}}},
                this);
}

void MainViewController::showSwitch(const QString &text) {
    m_main->open->setLabelText(text);
    m_main->open->setSelected(text == kSwitchOnText);
}

void MainViewController::changeText(const QString &text) {
    showSwitch(text);
    UserDefaults &defaults = UserDefaults::standard();
    defaults.set(kSwitchTextKey, text);
    defaults.set(kSwitchChangedKey, true);
    // The user is about to be told that it has changed.
    std::ignore = defaults.synchronize();
}

void MainViewController::changeBGView(const QString &name) {
    const Picture skin = Picture::named(name);
    if (skin.isNull())
        return;
    m_main->bgView->setPicture(skin);
    saveImage(skin, name);
    UserDefaults::standard().set(kBackgroundKey, name);
    UserDefaults::standard().set(kBackgroundChangedKey, true);
}

void MainViewController::enterShare() {
    using namespace share;
    // No delegate: the adapters tell the user how a share ended, and nothing here depends on it.
    REZuzoviSnsService::presentSnsIconSheetView(
        this, platform::setting("app/key"), "Quorbela广告防火墙，去广告就是这么简单！",
        Picture::named("weixinerweima.png").toImage(),
        {kWechatSession, kWechatTimeline, kQQ, kQzone, kSina, kTencent}, {});
}

void MainViewController::enter() {
    feedback::Feedback::showFeedback(this, platform::setting("app/key"));
}

} // namespace app
