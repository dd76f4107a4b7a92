#pragma once

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace app {

/// The switch: a label over one of two icons, by whether it is selected.
class DIYButton : public views::Button {
public:
    DIYButton();

    void setSelected(bool selected) override;
    void setLabelText(const QString &text);

    views::ImageView *const icon;
    views::ImageView *const iconSelected;
    views::Label *const textLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

/// A square picture with a caption below it. A widget clips its children, so the button reaches
/// down over the caption.
class ImageLabelButton : public views::Button {
public:
    ImageLabelButton(const QString &picture, const QString &caption);

    /// Places the button so that its picture fills `square`.
    void setFrame(const QRectF &square);

    views::ImageView *const image;
    views::Label *const label;
};

} // namespace app
