#pragma once

#include "platform/pictures/picture.h"

#include <QWidget>

namespace webimage {

/// A marker for a map: one picture, whose size it takes.
class AnnotationView : public QWidget {
public:
    using QWidget::QWidget;

    const platform::Picture &picture() const { return m_picture; }
    void setPicture(const platform::Picture &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    platform::Picture m_picture;
};

} // namespace webimage
