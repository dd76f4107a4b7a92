#include "ui/drawer/center_container_view.h"

#include "platform/views/navigation_bar.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace ui {
namespace {

constexpr double kShadowRadius = 10;
constexpr double kShadowOpacity = 0.8;
constexpr int kShadowReach = 26;

/// The centre is as high as its parent, so only the two upright edges of its shadow can be seen.
class Shadow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QImage edge(kShadowReach, 1, QImage::Format_ARGB32_Premultiplied);
        for (int distance = 0; distance < kShadowReach; ++distance) {
            const double cover =
                std::erfc((distance + 0.5) / (kShadowRadius * std::numbers::sqrt2)) / 2;
            edge.setPixel(distance, 0, qRgba(0, 0, 0, qRound(255 * kShadowOpacity * cover)));
        }
        QPainter painter(this);
        painter.drawImage(QRect(0, 0, kShadowReach, height()), edge.mirrored(true, false));
        painter.drawImage(QRect(width() - kShadowReach, 0, kShadowReach, height()), edge);
    }
};

} // namespace

DrawerCenterContainerView::DrawerCenterContainerView(QWidget *parent)
    : View({}, parent), m_shadow(new Shadow(parent)), m_shield(new QWidget(this)) {
    views::setInteractive(m_shadow, false);
    m_shadow->stackUnder(this);
    m_shadow->show();
    m_shield->hide();
    setGeometry(parent->rect());
}

void DrawerCenterContainerView::setContent(QWidget *view) {
    view->setParent(this);
    views::fillParent(view);
    view->show();
    updateShield();
}

void DrawerCenterContainerView::setTouchFilter(DrawerSide openSide, CenterInteraction mode) {
    m_openSide = openSide;
    m_mode = mode;
    updateShield();
}

void DrawerCenterContainerView::moveEvent(QMoveEvent *) {
    placeShadow();
}

void DrawerCenterContainerView::resizeEvent(QResizeEvent *event) {
    View::resizeEvent(event);
    placeShadow();
    updateShield();
}

void DrawerCenterContainerView::placeShadow() {
    m_shadow->setGeometry(geometry().adjusted(-kShadowReach, 0, kShadowReach, 0));
}

void DrawerCenterContainerView::updateShield() {
    const bool barOnly = m_mode == CenterInteraction::NavigationBarOnly;
    if (m_openSide == DrawerSide::None || !(barOnly || m_mode == CenterInteraction::None))
        return m_shield->hide();
    QRegion shielded = rect();
    if (const QWidget *bar = barOnly ? navigationBarContainedWithinSubviewsOfView(this) : nullptr)
        shielded -= QRect(bar->mapTo(this, QPoint()), bar->size());
    m_shield->setGeometry(rect());
    m_shield->setMask(shielded);
    m_shield->raise();
    m_shield->show();
}

views::NavigationBar *navigationBarContainedWithinSubviewsOfView(const QWidget *view) {
    for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        if (auto *bar = qobject_cast<views::NavigationBar *>(child))
            return bar;
        if (auto *bar = navigationBarContainedWithinSubviewsOfView(child))
            return bar;
    }
    return nullptr;
}

} // namespace ui
