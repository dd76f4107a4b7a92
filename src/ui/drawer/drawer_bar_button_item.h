#pragma once

#include "platform/views/button.h"

namespace ui {

/// A button that draws the three bars of a menu. It has colours for the normal and the highlighted
/// state only; in any other it looks normal.
class DrawerMenuButtonView : public views::Button {
    Q_OBJECT

public:
    DrawerMenuButtonView();

    std::optional<QColor> menuButtonColorForState(views::ControlState state) const;
    void setMenuButtonColor(const QColor &color, views::ControlState state);
    std::optional<QColor> shadowColorForState(views::ControlState state) const;
    void setShadowColor(const QColor &color, views::ControlState state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMap<views::ControlState, QColor> m_colors;
    QMap<views::ControlState, QColor> m_shadowColors;
};

/// The item for a navigation bar that opens a drawer: a tinted picture of three thin lines, or on a
/// system before version 7 a `DrawerMenuButtonView`.
class DrawerBarButtonItem : public views::View {
    Q_OBJECT

public:
    /// `action` lasts as long as `target`.
    DrawerBarButtonItem(QObject *target, std::function<void()> action);

    /// The three lines, in white. Any thread.
    static const QImage &drawerButtonItemImage();

    /// Null in the picture form.
    DrawerMenuButtonView *buttonView() const;
    /// Colours the picture form.
    void setTintColor(const QColor &color);

    // These go to `buttonView`, if there is one.
    std::optional<QColor> menuButtonColorForState(views::ControlState state) const;
    void setMenuButtonColor(const QColor &color, views::ControlState state);
    std::optional<QColor> shadowColorForState(views::ControlState state) const;
    void setShadowColor(const QColor &color, views::ControlState state);

private:
    views::Button *m_button;
};

} // namespace ui
