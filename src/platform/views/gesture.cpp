#include "platform/views/gesture.h"

#include <QPointer>

namespace views {

GestureRecognizer::GestureRecognizer(QWidget *view, std::function<void()> action)
    : QObject(view), m_action(std::move(action)) {}

QPointF GestureRecognizer::location(const QWidget *widget) const {
    return widget->mapFromGlobal(m_globalPosition);
}

void GestureRecognizer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled && (m_state == GestureState::Began || m_state == GestureState::Changed))
        report(GestureState::Cancelled);
}

void GestureRecognizer::report(GestureState state) {
    const QPointer self = this;
    const auto action = m_action;
    m_state = state;
    action();
    if (self && (state == GestureState::Ended || state == GestureState::Cancelled))
        m_state = GestureState::Possible;
}

TapRecognizer::TapRecognizer(QWidget *view, std::function<void()> action, int taps)
    : GestureRecognizer(view, std::move(action)), m_taps(taps) {}

LongPressRecognizer::LongPressRecognizer(QWidget *view, std::function<void()> action)
    : GestureRecognizer(view, std::move(action)) {}

PanRecognizer::PanRecognizer(QWidget *view, std::function<void()> action)
    : GestureRecognizer(view, std::move(action)) {}

} // namespace views
