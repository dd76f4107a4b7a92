#include "app/common/modal_screen.h"

#include "app/common/app_color.h"

namespace app {

ModalScreen::ModalScreen(QString title, Closing closing)
    : m_title(std::move(title)), m_closing(closing) {}

void ModalScreen::viewDidLoad() {
    view()->setBackgroundColor(whiteGrayColor_1());
    views::NavigationBar *bar = navigationBar();
    bar->setParent(view());
    bar->titleLabel()->setTextStyle({.font = views::font(16), .alignment = Qt::AlignHCenter});
    bar->setColors(mainBlueColor, Qt::white);
    bar->setTitle(m_title);
    bar->setLeftItem(views::NavigationBar::pictureItem(platform::Picture::named("back.png"), "返回",
                                                       this, [this] { back(); }));
    viewForIPhone();
}

void ModalScreen::back() {
    dismiss(m_closing == Closing::Animated);
}

} // namespace app
