#pragma once

#include "platform/pictures/picture.h"
#include "platform/views/window.h"

#include <optional>

namespace ui {

/// The application's own modal alert: a card with up to two buttons over a full-screen picture.
/// Make it with `new`: the window owns it, and it is destroyed after its dismissal.
class PopupAlertView : public views::Overlay {
    Q_OBJECT

public:
    /// With any other value the card is simply there, in the middle.
    enum class AnimationStyle {
        Scale = 0,
        FromLeft = 1,
        /// The card comes to rest at three quarters of the screen's height.
        FromTop = 2,
    };

    /// `clickBlock` gets the button's position: 0 for the first or only one, 1 for the second.
    PopupAlertView(const std::optional<QString> &title, const QString &message,
                   const std::optional<QString> &cancelTitle,
                   const std::optional<QString> &otherTitle,
                   std::function<void(int index)> clickBlock = {});

    void showAlertView();
    void dismissAlertView() { remove(); }
    /// What a tap on the button at `index` does: 0 for the first or only one, 1 for the second.
    void btnClick(int index);
    /// The entry animation of `animationStyle`, which `showAlertView` runs.
    void setShowAnimation();

    /// The card.
    views::View *alertView() const { return m_card; }

    /// Set it before showing.
    AnimationStyle animationStyle = AnimationStyle::Scale;
    /// A button then leaves the alert on the screen.
    bool dontDissmiss = false;
    std::function<void(int index)> clickBlock;

private:
    void addButtons(const std::optional<QString> &cancelTitle,
                    const std::optional<QString> &otherTitle);
    QPointF restingCenter() const;
    void pulse(size_t stage);
    void springFrom(const QPointF &start);

    views::View *m_card;
};

/// One point of `color`, to stretch over a button.
platform::Picture imageWithColor(const QColor &color);

} // namespace ui
