#pragma once

#include "platform/views/view_controller.h"

namespace app {

/// The four-page tour of the first launch and of the menu. It ends on a new main screen.
class UserGuideViewController : public views::ViewController {
public:
    /// The arrow of the last page that has one: only it is shown and hidden with the guide.
    QWidget *downArrow() const { return m_downArrow; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void addSkipButtonAndArrow(QWidget *page);
    void startToUse();

    QWidget *m_downArrow = nullptr;
};

} // namespace app
