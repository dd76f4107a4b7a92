#pragma once

#include "platform/views/view.h"
#include "ui/drawer/drawer_types.h"

namespace views {
class NavigationBar;
}

namespace ui {

/// Carries the centre's view. It casts the shadow, and while a drawer is open it keeps from that
/// view the touches which the interaction mode does not allow.
class DrawerCenterContainerView : public views::View {
    Q_OBJECT

public:
    explicit DrawerCenterContainerView(QWidget *parent);

    /// Makes `view` a child that fills the container.
    void setContent(QWidget *view);
    void setTouchFilter(DrawerSide openSide, CenterInteraction mode);

    bool showsShadow() const { return !m_shadow->isHidden(); }
    void setShowsShadow(bool shows) { m_shadow->setVisible(shows); }
    /// Lays the shadow along the container's edges again.
    void placeShadow();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateShield();

    /// A sibling, because a child could not reach beyond the edges.
    QWidget *m_shadow;
    /// Lies over the content and takes the touches that are not allowed.
    QWidget *m_shield;
    DrawerSide m_openSide = DrawerSide::None;
    CenterInteraction m_mode = CenterInteraction::NavigationBarOnly;
};

/// The first bar in a depth-first walk of what is not hidden inside `view`, or null.
views::NavigationBar *navigationBarContainedWithinSubviewsOfView(const QWidget *view);

} // namespace ui
