#pragma once

#include "platform/views/view_controller.h"

namespace feedback {

/// What is presented or pushed in place of a screen that outlives its showing. The screen stays its
/// owner's, and leaves any earlier holder.
class ScreenHolder : public views::ViewController {
    Q_OBJECT

public:
    explicit ScreenHolder(views::ViewController *screen);
    ~ScreenHolder() override;

    /// Whether the screen is presented or pushed now, even if another covers it.
    static bool isShown(const views::ViewController *screen);

    /// Null once it has gone to another holder.
    views::ViewController *screen() const { return childViewControllers().value(0); }

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};

} // namespace feedback
