#include "platform/views/touch_router.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWindow>

namespace views {
namespace {

constexpr double kSlop = 8;
constexpr double kLongPressSeconds = 0.5;
// The velocity is that of the last moments, so a finger that rests before it lifts has none.
constexpr double kVelocitySeconds = 0.1;

bool isTextInput(const QWidget *widget) {
    return qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractScrollArea *>(widget);
}

} // namespace

TouchRouter::TouchRouter(QWidget *window) : QObject(window), m_window(window) {
    // Not on the native window itself: Qt replaces that when the first web view appears.
    qApp->installEventFilter(this);
}

bool TouchRouter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type < QEvent::MouseButtonPress || type > QEvent::MouseMove || m_sending ||
        watched != m_window->windowHandle())
        return false;

    const auto &mouse = static_cast<const QMouseEvent &>(*event);
    const bool isLeft = mouse.button() == Qt::LeftButton;
    if (type == QEvent::MouseButtonPress && isLeft) {
        press(mouse);
    } else if (type == QEvent::MouseButtonDblClick && isLeft) {
        m_taps = 2;
    } else if (type == QEvent::MouseMove && mouse.buttons().testFlag(Qt::LeftButton)) {
        move(mouse.globalPosition());
    } else if (type == QEvent::MouseButtonRelease && isLeft) {
        release(mouse.globalPosition());
        return std::exchange(m_taken, false);
    }
    return m_taken;
}

template <typename T>
T *TouchRouter::innermost(const std::function<bool(T *)> &accepts) const {
    for (const auto &candidate : m_candidates) {
        T *recognizer = qobject_cast<T *>(candidate.data());
        if (recognizer && recognizer->isEnabled() && accepts(recognizer))
            return recognizer;
    }
    return nullptr;
}

void TouchRouter::press(const QMouseEvent &event) {
    // The release of the last touch can be lost to another window.
    if (isUnderWay())
        m_winner->report(GestureState::Cancelled);
    m_candidates.clear();
    m_winner = nullptr;
    m_origin = event.globalPosition();
    m_samples = {{platform::monotonicSeconds(), m_origin}};
    m_taps = 1;
    m_moved = m_taken = false;

    bool tapIsSpokenFor = false;
    for (QWidget *widget = m_window->childAt(event.position().toPoint());
         widget && !isTextInput(widget); widget = widget->parentWidget()) {
        for (auto *recognizer :
             widget->findChildren<GestureRecognizer *>(Qt::FindDirectChildrenOnly)) {
            recognizer->m_globalPosition = m_origin;
            if (!recognizer->isEnabled() ||
                (tapIsSpokenFor && qobject_cast<TapRecognizer *>(recognizer)))
                continue;
            if (!recognizer->shouldReceiveTouch || recognizer->shouldReceiveTouch())
                m_candidates.append(recognizer);
        }
        tapIsSpokenFor = tapIsSpokenFor || qobject_cast<QAbstractButton *>(widget);
    }
    m_longPress.start(kLongPressSeconds, [this] {
        begin(innermost<LongPressRecognizer>([](auto *) { return true; }));
    });
}

void TouchRouter::move(const QPointF &position) {
    track(position);
    if (m_taken) {
        if (isUnderWay() && qobject_cast<PanRecognizer *>(m_winner))
            m_winner->report(GestureState::Changed);
        return;
    }
    const QPointF travel = position - m_origin;
    if (m_moved || QLineF(m_origin, position).length() < kSlop)
        return;
    m_moved = true;
    m_longPress.stop();
    const Qt::Orientation direction =
        qAbs(travel.x()) > qAbs(travel.y()) ? Qt::Horizontal : Qt::Vertical;
    begin(innermost<PanRecognizer>([&](auto *pan) { return pan->directions.testFlag(direction); }));
}

void TouchRouter::release(const QPointF &position) {
    track(position);
    m_longPress.stop();
    if (isUnderWay()) {
        m_winner->report(GestureState::Ended);
    } else if (!m_taken && !m_moved) {
        // The second tap of a pair counts as a single one where nothing waits for pairs.
        auto *tap = innermost<TapRecognizer>([&](auto *tap) { return tap->taps() == m_taps; });
        if (!tap)
            tap = innermost<TapRecognizer>([](auto *tap) { return tap->taps() == 1; });
        // Later, so that the widgets have finished with the release before the action removes any.
        if (tap)
            QMetaObject::invokeMethod(
                tap, [tap] { tap->report(GestureState::Ended); }, Qt::QueuedConnection);
    }
    m_candidates.clear();
}

void TouchRouter::track(const QPointF &position) {
    const double now = platform::monotonicSeconds();
    m_samples.removeIf([&](const Sample &sample) { return sample.time < now - kVelocitySeconds; });
    m_samples.append({now, position});
    const double elapsed = now - m_samples.first().time;
    const QPointF velocity =
        elapsed > 0.001 ? (position - m_samples.first().position) / elapsed : QPointF();
    for (const auto &candidate : std::as_const(m_candidates)) {
        if (candidate)
            candidate->m_globalPosition = position;
        if (auto *pan = qobject_cast<PanRecognizer *>(candidate)) {
            pan->m_origin = m_origin;
            pan->m_velocity = velocity;
        }
    }
}

void TouchRouter::begin(GestureRecognizer *recognizer) {
    if (!recognizer)
        return;
    m_winner = recognizer;
    m_taken = true;
    takeTouchFromWidget();
    if (m_winner)
        m_winner->report(GestureState::Began);
}

void TouchRouter::takeTouchFromWidget() {
    // To the widget under it, the finger slides far away and lifts there.
    const QScopedValueRollback sending(m_sending, true);
    const QPointF away(-10'000, -10'000);
    QMouseEvent slide(QEvent::MouseMove, away, away, Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_window->windowHandle(), &slide);
    QMouseEvent lift(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(m_window->windowHandle(), &lift);
}

bool TouchRouter::isUnderWay() const {
    return m_winner &&
           (m_winner->state() == GestureState::Began || m_winner->state() == GestureState::Changed);
}

} // namespace views
