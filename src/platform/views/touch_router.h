#pragma once

#include "platform/clock.h"
#include "platform/views/gesture.h"

#include <QPointer>

class QMouseEvent;

namespace views {

/// Shows a window's mouse events to the gesture recognisers before any widget gets them.
class TouchRouter : public QObject {
public:
    explicit TouchRouter(QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Sample {
        double time;
        QPointF position;
    };

    void press(const QMouseEvent &event);
    void move(const QPointF &position);
    void release(const QPointF &position);
    void track(const QPointF &position);
    void begin(GestureRecognizer *recognizer);
    void takeTouchFromWidget();
    bool isUnderWay() const;

    template <typename T>
    T *innermost(const std::function<bool(T *)> &accepts) const;

    QWidget *m_window;
    QList<QPointer<GestureRecognizer>> m_candidates;
    QPointer<GestureRecognizer> m_winner;
    QPointF m_origin;
    QList<Sample> m_samples;
    int m_taps = 0;
    bool m_moved = false;
    /// A recogniser has the touch, and the widgets hear no more of it.
    bool m_taken = false;
    bool m_sending = false;
    platform::Timer m_longPress;
};

} // namespace views
