#include "app/screens/about_view_controller.h"

#include "platform/data/url_coding.h"
#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "platform/views/alert.h"
#include "platform/views/image_view.h"

namespace app {
namespace {

using namespace views;
using platform::Picture;
using platform::RawUrl;
using platform::setting;

} // namespace

void AUViewController::enter() {
    platform::openUrl(RawUrl(platform::serviceAddress("app/site")));
}

// Both group rows lead here: the feedback group has no card of its own.
bool AUViewController::joinGroup() {
    const RawUrl card("mqqapi://card/show_pslcard?src_type=internal&version=1&uin=" +
                      platform::percentEncode(setting("app/group_key")) +
                      "&card_type=group&source=external");
    if (!platform::canOpenUrl(card))
        return false;
    platform::openUrl(card);
    return true;
}

void AUViewController::enterQQ() {
    if (!joinGroup())
        showNotice("提示", "您的手机没有安装手机QQ，请安装手机QQ后重试", "确定");
}

LBView::LBView(const QSizeF &size, const QString &caption, std::optional<double> captionWidth)
    : name(add<Label>(this, {}, caption, TextStyle{views::font(12), kDarkGrayColor})),
      button(add<Button>(this, {})) {
    const double width = captionWidth.value_or(name->sizeHint().width());
    setFrame(name, {0, 0, width, size.height()});
    setFrame(button, {width + 1, 0, size.width() - width - 1, size.height()});
}

AUViewController::AUViewController() : ModalScreen("关于我们", Closing::Animated) {}

void AUViewController::viewForIPhone() {
    const double w = screenBounds().width();
    constexpr double top = kBarHeight;
    view()->setBackgroundColor(Qt::white);
    add<ImageView>(view(), {(w - 100) / 2, top + 20, 100, 100}, Picture::named("quorbela.png"));
    add<Label>(view(), {0, top + 123, w, 24}, "Quorbela广告防火墙",
               TextStyle{boldFont(17), Qt::black, Qt::AlignHCenter});
    add<ImageView>(view(), {(w - 100) / 2, top + 185, 100, 100}, Picture::named("weixinerweima"));
    add<Label>(view(), {0, top + 285, w, 12}, "[ 扫一扫，添加微信号 ]",
               TextStyle{font(8), kGrayColor, Qt::AlignHCenter});

    // On a tablet the rows stay together under the code.
    const double rowWidth = std::min(w - 100, 275.0);
    const double left = (w - rowWidth) / 2;
    addSiteRow({left, top + 297, rowWidth, 20});
    addGroupRow({left, top + 322, rowWidth, 20}, "官方QQ群：" + setting("app/official_group"));
    addGroupRow({left, top + 347, rowWidth, 20}, "问题反馈群：" + setting("app/feedback_group"));
}

void AUViewController::addSiteRow(const QRectF &frame) {
    const QString site = platform::serviceAddress("app/site");
    Button *button = add<LBView>(view(), frame, frame.size(), "官网：", 40)->button;
    QFont underlined = font(12);
    underlined.setUnderline(true);
    button->setFont(underlined);
    button->setTitleColor(kDarkGrayColor);
    button->setTitle(site);
    button->onTap(this, enter);
}

void AUViewController::addGroupRow(const QRectF &frame, const QString &caption) {
    Button *button = add<LBView>(view(), frame, frame.size(), caption)->button;
    button->setAccessibleName("加入群");
    add<ImageView>(button, {4, 0, std::min(0.24 * frame.width(), 66.0), frame.height()},
                   Picture::named("qqqun.png"), ContentMode::AspectFit);
    button->onTap(this, enterQQ);
}

} // namespace app
