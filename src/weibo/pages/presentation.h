#pragma once

#include "platform/views/navigation_controller.h"

namespace weibo {

class WBBaseResponse;

/// Presents `page` under a navigation bar, on top of everything; false without a screen to cover.
bool presentPage(std::unique_ptr<views::ViewController> page);

/// Dismisses `screen`, with whatever it presents, and then calls `done`.
void dismissScreen(views::ViewController &screen, views::ViewController::Completion done = {});

/// Dismisses `screen`, and then sends `response` to the application.
void dismissAndRespond(views::ViewController &screen,
                       const std::shared_ptr<WBBaseResponse> &response);

/// Keeps the window upright for as long as it is on the screen.
class WBPortraitOnlyNavigationController : public views::NavigationController {
public:
    using NavigationController::NavigationController;

    static bool shouldAutorotateToInterfaceOrientation(platform::Orientation orientation);
    static QList<platform::Orientation> supportedInterfaceOrientations() {
        return {platform::Orientation::Portrait};
    }
    /// It turns, but only ever back upright.
    static bool shouldAutorotate() { return true; }
    static platform::Orientation preferredInterfaceOrientationForPresentation() {
        return platform::Orientation::Portrait;
    }

    void didRotate(platform::Orientation from) override;

protected:
    void viewWillAppear(bool animated) override;

private:
    void turnUpright();
};

} // namespace weibo
