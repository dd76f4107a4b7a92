#include "app/menu/menu_views.h"

#include "app/common/app_color.h"
#include "app/common/image_archive.h"
#include "platform/views/frame.h"
#include "platform/views/label.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

using namespace views;
using platform::Picture;

HeaderView::HeaderView()
    : photoView(add<Button>(this, {0, 0, 80, 80}, Picture(), QString("头像"))),
      userPhoto(
          add<ImageView>(photoView, photoView->rect(), getImageWithSavePhotoName(kPhotoName))) {
    userPhoto->setBackdrop({.cornerRadius = userPhoto->width() / 2.0});
}

void HeaderView::resizeEvent(QResizeEvent *) {
    setCenterX(photoView, 0.35 * screenBounds().width());
    setCenterY(photoView, height() / 2.0);
}

LeftViewCell::LeftViewCell(const QString &icon, const QString &title, QSize) : ListCell(title) {
    showsDisclosure = true;
    // Rows grow with the screen, and their content keeps to the row's top.
    add<ImageView>(this, {10, 10, 30, 30}, Picture::named(icon));
    add<Label>(this, {50, 10, 100, 30}, title, TextStyle{boldFont(15), whiteGrayColor_1()});
}

void LeftViewCell::paintSelection(QPainter &painter) {
    QPainterPath outline;
    outline.addRoundedRect(rect(), 8, 8);
    painter.save();
    painter.setClipPath(outline);
    Picture::named("bg-29.jpeg").paint(painter, rect());
    painter.restore();
}

} // namespace app
