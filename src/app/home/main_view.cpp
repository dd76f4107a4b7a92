#include "app/home/main_view.h"

#include "app/common/app_color.h"
#include "app/home/home_notifications.h"

#include <QPainter>

#include <cmath>

namespace app {

using namespace views;
using platform::Picture;

constexpr double kWidestPulse = 1.6;

MovingPicture::MovingPicture(const QString &picture, double diameter)
    : m_picture(Picture::named(picture)), m_diameter(diameter) {
    setInteractive(this, false);
}

void MovingPicture::setPose(double scale, double degrees, double opacity) {
    update(area(std::max(m_scale, scale)).toAlignedRect());
    m_scale = scale;
    m_degrees = degrees;
    m_opacity = opacity;
}

QRectF MovingPicture::area(double scale) const {
    QRectF area(0, 0, m_diameter * scale, m_diameter * scale);
    area.moveCenter(QRectF(rect()).center());
    return area;
}

void MovingPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.translate(QRectF(rect()).center());
    painter.rotate(m_degrees);
    painter.scale(m_scale, m_scale);
    m_picture.paint(painter, area(1).translated(-QRectF(rect()).center()));
}

MainView::MainView() {
    const double w = screenBounds().width();
    const double h = screenBounds().height();
    const auto centered = [&](double y, QSizeF size) {
        return QRectF(QPointF(w - size.width(), 2 * y - size.height()) / 2, size);
    };
    const auto aroundBall = [&](double side) { return centered(0.375 * h, {side, side}); };
    const auto label = [&](const QRectF &frame, const QString &text, QFont font, QColor color) {
        return add<Label>(this, frame, text, TextStyle{font, color, Qt::AlignHCenter});
    };
    const auto bottomButton = [&](int ninth, const QString &picture, const QString &caption) {
        auto *button = add<ImageLabelButton>(this, {}, picture, caption);
        // On a tablet the button is so large that it has to move up for its caption.
        const double side = w / 9;
        button->setFrame({ninth * side, h - std::max(100.0, 1.25 * side + 30), side, side});
        button->label->setTextColor(kLightGrayColor);
        return button;
    };

    bgView = add<ImageView>(this, screenBounds(), Picture(), ContentMode::AspectFill);
    // The skin covers the whole screen, and its rendering would be kept beside the window's own
    // pixels for as long as the screen is up; drawing it again costs only the frames' small areas.
    bgView->setKeepsRendering(false);
    // The margin around the picture makes the button easier to hit.
    menu = add<Button>(this, QRectF(15, w / 11, 22, 22).adjusted(-10, -10, 10, 10),
                       Picture::named("menu.png"), QString("菜单"));
    name = label({0, w / 11 - 2, w, 26}, "Quorbela广告防火墙", views::font(20),
                 whiteGrayColor_1(0.8F));
    logoView = add<ImageView>(this, aroundBall(0.25 * h), Picture::named("ball.png"));
    figureLabel = label({0.3 * w, 0.34 * h - 5, 0.4 * w, 50}, {}, boldFont(38), Qt::red);
    timeLabel =
        label({0.3 * w, 0.34 * h + 43, 0.4 * w, 19}, "拦截次数", views::font(14), mainBlueColor);
    huanView = add<MovingPicture>(this, aroundBall(0.25 * h * kWidestPulse), "huan0.png", 0.25 * h);
    circleView = add<MovingPicture>(this, aroundBall(0.25 * h + 5), "circle.png", 0.25 * h + 5);

    open = add<DIYButton>(this, centered(0.55 * h + 0.25 * w, {0.5 * w, 40}));
    open->setBackdrop({Qt::transparent, 20, whiteGrayColor_1(), 1});
    open->textLabel->setTextStyle({boldFont(18), Qt::white, Qt::AlignHCenter});
    open->setLabelText(kSwitchOffText);

    help = bottomButton(1, "bangzhu.png", "帮助");
    share = bottomButton(3, "fenxiang.png", "分享");
    forum = bottomButton(5, "luntan.png", "论坛");
    feedback = bottomButton(7, "yijianfankui.png", "反馈");
}

void MainView::startAnimations() {
    constexpr double kPulseSeconds = 1.5;
    constexpr double kTurnSeconds = 3;
    animateForever(this, [this, fading = QEasingCurve(QEasingCurve::InSine)](double seconds) {
        const double pulse = std::fmod(seconds / kPulseSeconds, 1);
        huanView->setPose(interpolate(1.0, kWidestPulse, pulse), 0,
                          1 - fading.valueForProgress(pulse));
        circleView->setPose(1, 360 * std::fmod(seconds / kTurnSeconds, 1), 1);
    });
}

} // namespace app
