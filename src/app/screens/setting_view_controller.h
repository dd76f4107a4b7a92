#pragma once

#include "app/common/modal_screen.h"

namespace app {

/// The settings screen, whose one action sets the counter's label back to zero.
class SettingViewController : public ModalScreen {
public:
    SettingViewController();

    /// Sets the counter's label back to zero, and says so.
    void intercept();
    /// The confirmation, which closes itself after a second.
    static void showAlert();

protected:
    void viewForIPhone() override;
};

} // namespace app
