#pragma once

#include "ui/drawer/drawer_controller.h"

namespace app {

/// A new main screen with a new menu to its left, which takes `menuShare` of the screen's width.
std::unique_ptr<ui::DrawerController> makeHomeDrawer(double menuShare);

} // namespace app
