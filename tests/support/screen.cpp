#include "support/screen.h"

#include "support/environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace support {
namespace {

views::Window &window() {
    return views::Window::shared();
}

QString textOf(const QWidget *widget) {
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && !button->text().isEmpty())
        return button->text();
    return widget->accessibleName();
}

/// From the bottom up.
void collectVisible(QWidget *widget, const QRect &clip, QList<QWidget *> &widgets) {
    const QRect shown = clip & QRect(widget->mapTo(&window(), QPoint()), widget->size());
    if (!widget->isVisible() || shown.isEmpty())
        return;
    widgets.append(widget);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        collectVisible(child, shown, widgets);
}

QList<QWidget *> visibleWidgets() {
    QList<QWidget *> widgets;
    collectVisible(&window(), window().rect(), widgets);
    return widgets;
}

} // namespace

QWidget *findByText(const QString &text) {
    QWidget *topmost = nullptr;
    for (QWidget *widget : visibleWidgets()) {
        if (textOf(widget) == text)
            topmost = widget;
    }
    return topmost;
}

QStringList visibleTexts() {
    QStringList texts;
    for (const QWidget *widget : visibleWidgets()) {
        if (!textOf(widget).isEmpty())
            texts.append(textOf(widget));
    }
    return texts;
}

void press(const QPoint &point) {
    QTest::mousePress(window().windowHandle(), Qt::LeftButton, {}, point);
}

void moveTo(const QPoint &point) {
    QTest::mouseMove(window().windowHandle(), point);
}

void release(const QPoint &point) {
    QTest::mouseRelease(window().windowHandle(), Qt::LeftButton, {}, point);
    settle();
}

void tapAt(const QPoint &point) {
    press(point);
    release(point);
}

void tap(QWidget *widget) {
    tapAt(widget->mapTo(&window(), widget->rect().center()));
}

void tap(const QString &text) {
    finishAnimations();
    if (QWidget *widget = findByText(text))
        return tap(widget);
    ADD_FAILURE() << "Nothing says " << text.toStdString()
                  << "; the screen has: " << visibleTexts().join(" | ").toStdString();
}

void drag(const QPoint &from, const QPoint &to, double seconds) {
    constexpr int kSteps = 40;
    press(from);
    for (int step = 1; step <= kSteps; ++step) {
        advance(seconds / kSteps);
        moveTo(from + (to - from) * (double(step) / kSteps));
    }
    release(to);
}

void turnWheel(const QPoint &point, const QPoint &notches) {
    QWheelEvent event(point, window().mapToGlobal(point), {}, notches * 120, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window().windowHandle(), &event);
    settle();
}

void typeText(const QString &text) {
    QWidget *focused = window().focusWidget();
    ASSERT_NE(focused, nullptr) << "Nothing has the keyboard";
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(focused, &event);
    settle();
}

void pressKey(Qt::Key key) {
    QTest::keyClick(window().focusWidget() ? window().focusWidget() : &window(), key);
    settle();
}

void finishAnimations() {
    advance(0.5);
}

QImage screenshot(const QString &name) {
    settle();
    const QImage image = window().grab().toImage();
    if (!name.isEmpty() && qEnvironmentVariableIsSet("QUORBELA_SCREENSHOTS"))
        image.save(qEnvironmentVariable("QUORBELA_SCREENSHOTS") + '/' + name + ".png");
    return image;
}

} // namespace support
