#pragma once

#include "platform/views/view_controller.h"

namespace app {

/// The four-page tour of the first launch and of the menu. It ends on a new main screen.
class UserGuideViewController : public views::ViewController {
protected:
    void viewDidLoad() override;

private:
    void addSkipButtonAndArrow(QWidget *page);
    void startToUse();
};

} // namespace app
