#pragma once

#include "platform/data/raw_url.h"
#include "platform/views/window.h"

namespace app {

/// Puts the application together at launch, and takes the URLs that come back to it.
class AppDelegate : public QObject {
public:
    ~AppDelegate() override;

    views::Window &window() const { return views::Window::shared(); }

    /// Builds the screens, starts the clients and shows the window, at first under the launch
    /// picture.
    void didFinishLaunching();

    /// Whether the URL was the answer to a share or a login that was under way.
    bool openURL(const platform::RawUrl &url);

    /// Starts the analytics client.
    void rudorTrack();
    /// The rating prompt, which the launch shows a few seconds after it.
    static void showAlert();
    /// Saves what the network registry has not saved yet.
    static void applicationWillTerminate();

private:
    void showFirstScreen();
    void registerSharePlatforms();
    void warnOfLowBattery();
    void holdLaunchPicture();
};

} // namespace app
