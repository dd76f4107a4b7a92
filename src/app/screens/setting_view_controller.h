#pragma once

#include "app/common/modal_screen.h"

namespace views {
class Alert;
}

namespace app {

/// The settings screen, whose one action sets the counter's label back to zero.
class SettingViewController : public ModalScreen {
public:
    SettingViewController();

    /// Sets the counter's label back to zero, and says so.
    void intercept();
    /// The confirmation, which closes itself after a second.
    static void showAlert();
    /// Closes the confirmation, when its second is over.
    static void timerFireMethod(views::Alert *confirmation);

protected:
    void viewForIPhone() override;
};

} // namespace app
