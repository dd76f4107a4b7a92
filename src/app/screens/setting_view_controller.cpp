#include "app/screens/setting_view_controller.h"

#include "app/common/confirmation.h"
#include "app/home/home_notifications.h"

namespace app {

using namespace views;

SettingViewController::SettingViewController() : ModalScreen("设   置", Closing::Animated) {}

void SettingViewController::viewForIPhone() {
    auto *reset =
        add<Button>(view(), {0, kBarHeight, screenBounds().width(), 40}, QString("拦截次数清零"));
    reset->setTitleColor(Qt::black);
    reset->setBackdrop({Qt::white});
    reset->onTap(this, [this] { intercept(); });
}

void SettingViewController::intercept() {
    showAlert();
    kFigureChange.post(this, "0000");
}

void SettingViewController::showAlert() {
    closeSoon(Alert::show({.message = "拦截次数已清零"}), &timerFireMethod);
}

void SettingViewController::timerFireMethod(Alert *confirmation) {
    confirmation->dismiss();
}

} // namespace app
