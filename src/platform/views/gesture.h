#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

/// The mouse as a finger. A recogniser belongs to a view and sees the touches that land on it or
/// on anything inside it. Of those that want a touch, the innermost gets it.
namespace views {

enum class GestureState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4 };

class GestureRecognizer : public QObject {
    Q_OBJECT

public:
    QWidget *view() const { return static_cast<QWidget *>(parent()); }
    GestureState state() const { return m_state; }
    /// Where the finger is, in the coordinates of `widget`.
    QPointF location(const QWidget *widget) const;

    bool isEnabled() const { return m_enabled; }
    /// Disabling cancels a gesture that is under way.
    void setEnabled(bool enabled);

    /// Asked as the finger lands, with `location` already set. Without it every touch is taken.
    std::function<bool()> shouldReceiveTouch;

protected:
    GestureRecognizer(QWidget *view, std::function<void()> action);

private:
    friend class TouchRouter;
    friend class PanRecognizer;

    void report(GestureState state);

    std::function<void()> m_action;
    GestureState m_state = GestureState::Possible;
    QPointF m_globalPosition;
    bool m_enabled = true;
};

/// Acts when the finger lifts where it landed, unless a button or a text input took the touch.
class TapRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    TapRecognizer(QWidget *view, std::function<void()> action, int taps = 1);

    int taps() const { return m_taps; }

private:
    int m_taps;
};

/// Acts as it begins, once the finger has rested for half a second, and again as it ends.
class LongPressRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    LongPressRecognizer(QWidget *view, std::function<void()> action);
};

/// Acts at each change of state while the finger is dragged. The button under it is not tapped.
class PanRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    PanRecognizer(QWidget *view, std::function<void()> action);

    /// From where the finger landed.
    QPointF translation() const { return m_globalPosition - m_origin; }
    /// In points per second.
    QPointF velocity() const { return m_velocity; }

    /// The directions in which a drag may set out.
    Qt::Orientations directions = Qt::Horizontal | Qt::Vertical;

private:
    friend class TouchRouter;

    QPointF m_origin;
    QPointF m_velocity;
};

} // namespace views
