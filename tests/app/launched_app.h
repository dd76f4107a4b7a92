#pragma once

#include "app/app_delegate.h"
#include "platform/clock.h"
#include "platform/storage/user_defaults.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/screen.h"

#include <gmock/gmock.h>

namespace app {

/// The whole application in this process, on a frozen clock and on the network "HomeNet".
class LaunchedApp : public testing::Test {
protected:
    LaunchedApp() {
        platform::freezeClock();
        support::set("device/ssid", "HomeNet");
    }

    void launch() {
        delegate.didFinishLaunching();
        delegate.window().activateWindow();
        delegate.window().driveLifecycle();
    }

    /// Launches as a user who has seen the guide, and declines to rate.
    void launchToMainScreen() {
        platform::UserDefaults::standard().set("firstLaunch", true);
        launch();
        support::advance(5);
        support::advance(2);
        support::tap("下次再说");
    }

    static void openMenuRow(const QString &title) {
        if (!shows(title))
            support::tap("菜单");
        support::tap(title);
        support::finishAnimations();
    }

    static void closeMenu() {
        support::finishAnimations();
        support::tapAt({views::Window::shared().width() - 10, 100});
        support::finishAnimations();
    }

    static bool shows(const QString &text) { return support::findByText(text) != nullptr; }

    support::Companion browser{{"http", "itms-apps"}};
    AppDelegate delegate;
};

} // namespace app
