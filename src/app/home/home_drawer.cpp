#include "app/home/home_drawer.h"

#include "app/home/main_view_controller.h"
#include "app/menu/left_view_controller.h"

namespace app {

std::unique_ptr<ui::DrawerController> makeHomeDrawer(double menuShare) {
    auto drawer = std::make_unique<ui::DrawerController>(std::make_unique<MainViewController>(),
                                                         std::make_unique<LeftViewController>());
    drawer->view()->setBackgroundColor(Qt::transparent);
    drawer->setMaximumLeftDrawerWidth(menuShare * views::screenBounds().width());
    drawer->shouldStretchDrawer = false;
    drawer->setShowsShadow(false);
    drawer->openDrawerGestureModeMask = ui::OpenGestureMode::All;
    drawer->closeDrawerGestureModeMask = ui::CloseGestureMode::All;
    return drawer;
}

} // namespace app
