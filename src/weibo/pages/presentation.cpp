#include "weibo/pages/presentation.h"

#include "platform/main_thread.h"
#include "weibo/weibo_client.h"

namespace weibo {

bool presentPage(std::unique_ptr<views::ViewController> page) {
    views::ViewController *host = WeiboClient::activityViewController();
    if (host)
        host->present(std::make_unique<views::NavigationController>(std::move(page)), true);
    return host != nullptr;
}

void dismissScreen(views::ViewController &screen, views::ViewController::Completion done) {
    views::ViewController *presenter = screen.presentingViewController();
    (presenter ? *presenter : screen).dismiss(true, std::move(done));
}

void dismissAndRespond(views::ViewController &screen,
                       const std::shared_ptr<WBBaseResponse> &response) {
    dismissScreen(screen, [response] { WeiboClient::directlySendResponseToCurrentApp(response); });
}

bool WBPortraitOnlyNavigationController::shouldAutorotateToInterfaceOrientation(
    platform::Orientation orientation) {
    return orientation == platform::Orientation::Portrait;
}

void WBPortraitOnlyNavigationController::didRotate(platform::Orientation from) {
    NavigationController::didRotate(from);
    turnUpright();
}

void WBPortraitOnlyNavigationController::viewWillAppear(bool animated) {
    NavigationController::viewWillAppear(animated);
    turnUpright();
}

void WBPortraitOnlyNavigationController::turnUpright() {
    // Later, because the window may be in the middle of a turn.
    platform::callLater(this, [this] {
        if (isAppearing() && !shouldAutorotateToInterfaceOrientation(platform::orientation()))
            platform::setOrientation(platform::Orientation::Portrait);
    });
}

} // namespace weibo
