#include "app/home/home_buttons.h"

#include <QPainter>

namespace app {

using namespace views;
using platform::Picture;

DIYButton::DIYButton()
    : icon(add<ImageView>(this, {})), iconSelected(add<ImageView>(this, {})),
      textLabel(add<Label>(this, {}, QString(), TextStyle{boldFont(20), Qt::white})) {
    iconSelected->hide();
}

void DIYButton::setSelected(bool selected) {
    Button::setSelected(selected);
    icon->setHidden(selected);
    iconSelected->setHidden(!selected);
}

void DIYButton::setLabelText(const QString &text) {
    textLabel->setText(text);
    setAccessibleName(text);
}

void DIYButton::paintEvent(QPaintEvent *event) {
    Button::paintEvent(event);
    if (!isDown())
        return;
    QPainter painter(this);
    Backdrop{QColor(255, 255, 255, 50), height() / 2.0}.paint(painter, rect());
}

void DIYButton::resizeEvent(QResizeEvent *) {
    icon->resize(height(), height());
    iconSelected->resize(height(), height());
    textLabel->resize(size());
}

ImageLabelButton::ImageLabelButton(const QString &picture, const QString &caption)
    : image(add<ImageView>(this, {}, Picture::named(picture))),
      label(
          add<Label>(this, {}, caption, TextStyle{views::font(12), Qt::white, Qt::AlignHCenter})) {
    setAccessibleName(caption);
    connect(this, &QAbstractButton::pressed, image, [this] { setAlpha(image, 0.5); });
    connect(this, &QAbstractButton::released, image, [this] { setAlpha(image, 1); });
}

void ImageLabelButton::setFrame(const QRectF &square) {
    constexpr double kGap = 5;
    constexpr double kLineHeight = 18;
    const double side = square.width();
    const double captionTop = side + kGap + side / 8 - kLineHeight / 2;
    views::setFrame(image, {0, 0, side, side});
    views::setFrame(label, {0, captionTop, side, kLineHeight});
    views::setFrame(this, {square.topLeft(), QSizeF(side, captionTop + kLineHeight)});
}

} // namespace app
