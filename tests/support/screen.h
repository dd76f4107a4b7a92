#pragma once

#include "platform/views/window.h"

#include <QStringList>

/// The user's eyes and finger. Touches go through the window, as a real mouse's do, so what is
/// covered or hidden cannot be tapped.
namespace support {

/// Shows the window with a new `T` as its root, or with an empty screen.
template <typename T = views::ViewController, typename... Arguments>
T *showRoot(Arguments &&...arguments) {
    auto controller = std::make_unique<T>(std::forward<Arguments>(arguments)...);
    T *root = controller.get();
    views::Window::shared().setRootViewController(std::move(controller));
    views::Window::shared().show();
    views::Window::shared().activateWindow();
    return root;
}

/// The topmost widget on the screen whose text or accessible name is `text`; null if there is none.
QWidget *findByText(const QString &text);
/// The texts and accessible names of all widgets on the screen.
QStringList visibleTexts();

/// Each settles afterwards. Points are the window's.
void tapAt(const QPoint &point);
void tap(QWidget *widget);
/// Lets the animations end, then taps; fails the test if nothing has that text.
void tap(const QString &text);

void press(const QPoint &point);
void moveTo(const QPoint &point);
void release(const QPoint &point);
/// Moves evenly over `seconds` of the clock, which should be frozen, and lifts without a pause.
void drag(const QPoint &from, const QPoint &to, double seconds = 2);
/// Turns the wheel by notches; a negative `y` scrolls down.
void turnWheel(const QPoint &point, const QPoint &notches);

/// Both go to the widget that has the keyboard. The text arrives as from an input method.
void typeText(const QString &text);
void pressKey(Qt::Key key);

/// Moves the clock on by half a second, which outlasts the transitions between screens.
void finishAnimations();

/// The window as it looks now. With QUORBELA_SCREENSHOTS set to a folder, a name saves it there.
QImage screenshot(const QString &name = {});

} // namespace support
