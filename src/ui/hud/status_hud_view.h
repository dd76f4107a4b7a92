#pragma once

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/hud/status_indicator.h"

namespace ui {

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
    void setStatus(const QString &status, const StatusHUDLook &look);

    views::ImageView *contentView() const { return m_box; }
    StatusIndicator *indicator() const { return m_indicator; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupBackground(const Content &content, StatusHUDBackground background);
    void setupInsets(const Content &content);
    void setupLabel(const QString &status, const StatusHUDLook &look);
    void arrange(bool animated);

    views::ImageView *m_box;
    StatusIndicator *m_indicator;
    QPointer<views::Label> m_label;
    double m_horizontalInset = 0;
    double m_verticalInset = 0;
    double m_circleSize = 0;
    views::Animation m_layout;
};

} // namespace ui
