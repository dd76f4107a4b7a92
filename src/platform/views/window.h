#pragma once

#include "platform/views/view_controller.h"

namespace views {

/// The application's one window, as large as the device's screen. The screens lie at its bottom,
/// and the overlays above them.
class Window : public View {
    Q_OBJECT

public:
    /// Made, hidden, on first use.
    static Window &shared();

    ViewController *rootViewController() const { return m_root.get(); }
    /// Destroys the old root, with all that it presents.
    void setRootViewController(std::unique_ptr<ViewController> controller);
    /// The controller that fills the window now; null without a root.
    ViewController *topViewController() const;

    /// Makes the application's life cycle follow the window's focus and state from now on.
    void driveLifecycle();
    /// Hides the window for good as the quit begins. Whatever happens to it after that, such as
    /// another start bringing it forward, no longer moves the life cycle, which the quit finishes.
    void endLifecycle();

protected:
    void changeEvent(QEvent *event) override;

private:
    friend class ViewController;

    Window();
    void addScreen(View *screen);
    void rotate();

    View *m_screens;
    std::unique_ptr<ViewController> m_root;
    platform::Orientation m_orientation = platform::orientation();
    bool m_drivesLifecycle = false;
};

enum class WindowLevel { Normal = 0, StatusBar = 1000, Alert = 2000, Cover = 3000 };

/// A sheet over the whole window, for an alert, a HUD or a toast. It lies above the overlays of a
/// lower level and the older ones of its own. It takes the mouse unless it is made not interactive.
/// The window owns it; end it with `remove`.
class Overlay : public View {
    Q_OBJECT

public:
    explicit Overlay(WindowLevel level = WindowLevel::Normal);

    WindowLevel level() const { return m_level; }
    /// Shows it above all others of its level.
    void bringToFront();
    /// Hides it now and destroys it later, so that one of its own buttons may call this.
    void remove();

private:
    WindowLevel m_level;
};

} // namespace views
