#pragma once

#include "app/common/modal_screen.h"

namespace app {

/// The settings screen, whose one action sets the counter's label back to zero.
class SettingViewController : public ModalScreen {
public:
    SettingViewController();

protected:
    void viewForIPhone() override;

private:
    void intercept();
};

} // namespace app
