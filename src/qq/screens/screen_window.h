#pragma once

#include "platform/views/window.h"

namespace qq {

/// A screen of the client's own, laid over the whole application for as long as this lives. It may
/// be destroyed from within the screen's own callbacks.
class ScreenWindow : public QObject {
public:
    /// While it is shown, the device is turned back from any orientation that is not allowed.
    ScreenWindow(std::unique_ptr<views::ViewController> root,
                 std::function<bool(platform::Orientation)> allowsOrientation);
    ~ScreenWindow() override;

    /// From and to the left edge. `done` may destroy the window.
    void slideIn();
    void slideOut(std::function<void()> done);
    /// The layer of the application's window that the screen lies in.
    QWidget *layer() const { return m_overlay; }
    /// What had the focus before the window came, which gets it back when the window goes.
    QWidget *earlierFocus() const { return m_earlierFocus; }

private:
    void keepOrientation();

    QPointer<QWidget> m_earlierFocus;
    views::Overlay *m_overlay;
    views::ViewController *m_root;
    const std::function<bool(platform::Orientation)> m_allowsOrientation;
    platform::Orientation m_orientation = platform::Orientation::Portrait;
    views::Animation m_slide;
};

} // namespace qq
