#pragma once

#include "app/common/modal_screen.h"

namespace app {

/// The list of questions, each of which opens its help page.
class HelpViewController : public ModalScreen {
public:
    HelpViewController();

    /// The questions, in the order of the list.
    static QStringList titleArray();

protected:
    void viewForIPhone() override;
};

} // namespace app
