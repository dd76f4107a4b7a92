#include "weibo/controls/basic_button.h"

namespace weibo {

WBBasicButton::WBBasicButton(QWidget *parent) : Button(QString(), parent) {
    onTap(this, [this] { didPressButton(); });
}

void WBBasicButton::setBackgroundImage(const StretchableImage &image, views::ControlState state) {
    m_backgrounds.insert(state, image);
    setBackgroundPicture(image.stretchedTo(size()), state);
}

void WBBasicButton::useBackground(const QString &name) {
    setBackgroundImage(stretchableImageByCenter(bundlePicture(name)));
    setBackgroundImage(stretchableImageByCenter(bundlePicture(name + "_highlighted")),
                       views::ControlState::Highlighted);
}

void WBBasicButton::resizeEvent(QResizeEvent *event) {
    for (const auto &[state, image] : m_backgrounds.asKeyValueRange())
        setBackgroundPicture(image.stretchedTo(size()), state);
    Button::resizeEvent(event);
}

} // namespace weibo
