#pragma once

#include "app/common/modal_screen.h"
#include "platform/views/image_view.h"
#include "platform/views/text_field.h"

namespace app {

/// A form that asks for a score and only says thanks; the score goes nowhere. No screen opens it:
/// the menu shows the rating prompt instead.
class GoodReputationViewController : public ModalScreen {
public:
    GoodReputationViewController();

    /// Puts the keyboard away and thanks the user; the score goes nowhere.
    void submit();
    /// Puts the keyboard away.
    void tap();

protected:
    void viewForIPhone() override;
};

/// The same form as a view of the given width, without actions.
class ScoreView : public views::View {
public:
    explicit ScoreView(double width);

    views::TextField *scoreTF;
    views::Button *submitBtn;
};

/// A square picture with a caption to its right.
class LTView : public views::View {
public:
    explicit LTView(const QSizeF &size);

    views::ImageView *const imageView;
    views::Label *const textLabel;
};

} // namespace app
