#include "platform/application/lifecycle.h"
#include "platform/notifications.h"
#include "support/screen.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

namespace views {
namespace {

using namespace platform;
using testing::ElementsAre;

TEST(WindowLifecycle, FollowsTheWindowUntilTheQuitTakesItAway) {
    QObject observer;
    QStringList events;
    for (const QString &name : {kDidBecomeActive, kWillResignActive, kDidEnterBackground,
                                kWillEnterForeground, kWillTerminate})
        observe(name, &observer, [&](const Notification &posted) { events.append(posted.name); });
    support::showRoot();
    Window &window = Window::shared();
    window.driveLifecycle();
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    window.setWindowState(Qt::WindowMinimized);

    window.endLifecycle();
    terminateApplication();
    // Another start brings the window forward while the quit waits for what is on its way.
    window.setWindowState(Qt::WindowNoState);
    window.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_THAT(events, ElementsAre(kDidBecomeActive, kWillResignActive, kDidEnterBackground,
                                    kWillEnterForeground, kDidEnterBackground, kWillTerminate));
}

} // namespace
} // namespace views
