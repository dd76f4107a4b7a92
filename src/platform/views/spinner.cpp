#include "platform/views/spinner.h"

#include <QPainter>

namespace views {
namespace {

constexpr int kSpokes = 12;

} // namespace

Spinner::Spinner(Style style, QWidget *parent)
    : QWidget(parent), m_diameter(style == Style::WhiteLarge ? 37 : 20),
      m_color(style == Style::Gray ? kGrayColor : Qt::white) {
    resize(m_diameter, m_diameter);
    setInteractive(this, false);
}

void Spinner::setColor(const QColor &color) {
    m_color = color;
    update();
}

void Spinner::startAnimating() {
    if (isAnimating())
        return;
    m_animation = animateForever(this, [this](double seconds) {
        const int spoke = int(qint64(seconds * kSpokes) % kSpokes);
        if (std::exchange(m_leadingSpoke, spoke) != spoke)
            update();
    });
    update();
}

void Spinner::stopAnimating() {
    m_animation.stop();
    update();
}

void Spinner::paintEvent(QPaintEvent *) {
    if (!isAnimating())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, m_diameter / 12.0, Qt::SolidLine, Qt::RoundCap));
    painter.translate(QRectF(rect()).center());
    painter.rotate(m_leadingSpoke * 360.0 / kSpokes);
    for (int behind = 0; behind < kSpokes; ++behind) {
        painter.setOpacity(1 - 0.8 * behind / kSpokes);
        painter.drawLine(QPointF(0, -0.26 * m_diameter), QPointF(0, -0.45 * m_diameter));
        painter.rotate(-360.0 / kSpokes);
    }
}

} // namespace views
