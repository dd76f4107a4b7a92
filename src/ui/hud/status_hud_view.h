#pragma once

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/hud/status_indicator.h"

namespace ui {

/// The window as it is now, blurred, or tinted and blurred unless `tint` is clear.
QImage blurredScreenShot(const QColor &tint);
/// The part of it inside `rect`, in the window's points.
QImage blurredScreenShotWithRect(const QRectF &rect, const QColor &tint);

/// The status HUD on the screen, from one appearance to its dismissal. It takes every touch.
class StatusHUDView : public views::View {
    Q_OBJECT

public:
    /// What is shown, apart from the indicator.
    struct Content {
        std::optional<QString> status;
        bool fullScreen = false;
        StatusHUDLook look;
    };

    /// Takes its picture of the window now. The background and the box's corners never change.
    StatusHUDView(const Content &content, StatusHUDBackground background);

    void setContent(const Content &content);
    /// Leaves the box's width and insets as they are.
    void setupStatus(const QString &status, const StatusHUDLook &look);
    /// Takes a new picture of the window for a blurred background, in the place of the last.
    void setupBackground(const Content &content, StatusHUDBackground background);
    /// Places the box, the indicator and the status at once.
    void setupConstraints() { arrange(false); }

    views::ImageView *contentView() const { return m_box; }
    StatusIndicator *indicator() const { return m_indicator; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupInsets(const Content &content);
    void setupLabel(const QString &status, const StatusHUDLook &look);
    void arrange(bool animated);

    views::ImageView *m_box;
    StatusIndicator *m_indicator;
    QPointer<views::Label> m_label;
    /// The picture behind a HUD that fills the screen.
    QPointer<views::ImageView> m_glass;
    double m_horizontalInset = 0;
    double m_verticalInset = 0;
    double m_circleSize = 0;
    views::Animation m_layout;
};

} // namespace ui
