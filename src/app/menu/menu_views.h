#pragma once

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/list_view.h"

namespace app {

/// The top of the menu, with the user's photo in a circle.
class HeaderView : public views::View {
public:
    static inline const QString kPhotoName = QStringLiteral("userPhoto.jpg");

    HeaderView();

    views::Button *const photoView;
    views::ImageView *const userPhoto;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

class LeftViewCell : public views::ListCell {
public:
    LeftViewCell(const QString &icon, const QString &title, QSize size);

protected:
    void paintSelection(QPainter &painter) override;
};

} // namespace app
