#pragma once

#include "platform/views/navigation_controller.h"
#include "share/response_entity.h"

#include <memory>

namespace share {

/// What the application wants to hear of a share. Keep it in a `std::shared_ptr`: it is held
/// weakly. Both are optional.
struct REZuzoviUIDelegate {
    /// Before anything is sent; it may still change the data.
    std::function<void(const QString &platformName, REZuzoviData &data)> didSelectSocialPlatform;
    /// Not called for a share that was refused before it left.
    Completion didFinishGetREZuzoviDataInViewController;
};

/// One share: what is shared, and who is told how it ends.
struct REZuzoviControllerService {
    REZuzoviData socialData;
    std::weak_ptr<REZuzoviUIDelegate> socialUIDelegate;
    /// A screen of the application's own on which the share was prepared, if there is one.
    QPointer<views::NavigationController> currentNavigationController;

    void close() {
        if (views::NavigationController *screen =
                std::exchange(currentNavigationController, nullptr))
            screen->dismiss(true);
    }
};

using Service = std::shared_ptr<REZuzoviControllerService>;

} // namespace share
