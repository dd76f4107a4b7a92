#pragma once

#include "platform/views/button.h"
#include "weibo/util/images.h"

namespace weibo {

/// A button whose backgrounds keep their corners at any size.
class WBBasicButton : public views::Button {
public:
    explicit WBBasicButton(QWidget *parent = nullptr);

    void setBackgroundImage(const StretchableImage &image,
                            views::ControlState state = views::ControlState::Normal);
    /// The client's drawing of this name, and that with "_highlighted" after it while pressed.
    void useBackground(const QString &name);
    void useWhiteBackground() { useBackground("common_button_white"); }

    /// What a tap does.
    virtual void didPressButton() {}

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QMap<views::ControlState, StretchableImage> m_backgrounds;
};

} // namespace weibo
