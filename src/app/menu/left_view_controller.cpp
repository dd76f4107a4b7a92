#include "app/menu/left_view_controller.h"

#include "app/common/app_color.h"
#include "app/common/image_archive.h"
#include "app/common/rating_prompt.h"
#include "app/home/home_notifications.h"
#include "app/network/current_network.h"
#include "app/screens/about_view_controller.h"
#include "app/screens/setting_view_controller.h"
#include "app/screens/skin_view_controller.h"
#include "app/screens/user_guide_view_controller.h"
#include "platform/views/alert.h"
#include "ui/hud/status_hud.h"

namespace app {

using namespace views;
using Source = PicturePicker::Source;

void LeftViewController::viewDidLoad() {
    struct Row {
        const char *icon;
        const char *title;
        void (LeftViewController::*action)();
    };
    static const std::array<Row, 6> kRows = {{
        {"pifu.png", "皮肤中心", &LeftViewController::open<SkinViewController>},
        {"weixiu.png", "问题修复", &LeftViewController::repair},
        {"xinshouyindao.png", "新手教程", &LeftViewController::open<UserGuideViewController>},
        {"haoping.png", "评价我们", &LeftViewController::rate},
        {"shezhi.png", "设置中心", &LeftViewController::open<SettingViewController>},
        {"guanyu.png", "关于我们", &LeftViewController::open<AUViewController>},
    }};

    const double w = screenBounds().width();
    const double h = screenBounds().height();
    add<ImageView>(view(), screenBounds(), platform::Picture::named("bg.jpg"),
                   ContentMode::AspectFill);
    m_headerView = add<HeaderView>(view(), {0, 0, w, 0.25 * h});
    m_headerView->photoView->onTap(this, [this] { changeUserPhoto(); });

    auto *list = add<ListView>(view(), {0, 0.25 * h, 0.65 * w, 0.75 * h});
    list->showsScrollIndicator = false;
    list->setSeparatorColor(whiteGrayColor_1(0.6F));
    list->setSource({.rowCount = [](int) { return int(kRows.size()); },
                     .rowHeight = [h](IndexPath) { return 0.07 * h; },
                     .makeCell =
                         [](IndexPath path, QSize size) {
                             return new LeftViewCell(kRows[path.row].icon, kRows[path.row].title,
                                                     size);
                         }});
    connect(list, &ListView::rowSelected, this,
            [this](IndexPath path) { (this->*kRows[path.row].action)(); });
}

template <typename Screen>
void LeftViewController::open() {
    present(std::make_unique<Screen>(), true);
}

void LeftViewController::repair() {
    WifiSave &registry = WifiSave::shareWifiSave();
    const std::optional<Wifi> network = currentNetwork();
    if (network && registry.findWifiBySSID(network->ssid, network->sign))
        registry.deleteWifi(*network);
    showNotice({}, "问题已修复，请重新安装描述文件后再次开启", "确定");
    kSwitchTextChange.post(this, kSwitchOffText);
}

void LeftViewController::rate() {
    showRatingPrompt();
}

void LeftViewController::changeUserPhoto() {
    m_pickerTypt = PickerType::UserPhoto;
    Alert::showSheet({"提示",
                      "获取照片的位置",
                      {{"照片库", [this] { pickPhoto(Source::Library); }},
                       {"拍照", [this] { pickPhoto(Source::Camera); }},
                       {.title = "取消", .style = AlertButton::Style::Cancel}}},
                     this);
}

void LeftViewController::pickPhoto(Source source) {
    if (!PicturePicker::isAvailable(source))
        return ui::StatusHUD::showErrorWithStatus("设备不支持相机拍照");
    auto picker = std::make_unique<PicturePicker>(PicturePicker::Options{source, true});
    connect(picker.get(), &PicturePicker::picked, this, [this](const QImage &photo) {
        dismiss(true);
        if (m_pickerTypt != PickerType::UserPhoto)
            return;
        m_headerView->userPhoto->setPicture(photo);
        saveImage(photo, HeaderView::kPhotoName);
    });
    present(std::move(picker), true);
}

} // namespace app
