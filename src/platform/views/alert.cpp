#include "platform/views/alert.h"

#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"

#include <QKeyEvent>

#include <numeric>

namespace views {
namespace {

using Style = AlertButton::Style;

constexpr int kDialogWidth = 270;
constexpr int kWidestSheet = 400;
constexpr int kSheetGap = 8;
constexpr int kPadding = 18;
const Backdrop kCard = {QColor(249, 249, 249), 12};

/// The alerts that wait for an answer; the last is the visible one.
QList<Alert *> &stack() {
    static auto *stack = new QList<Alert *>;
    return *stack;
}

} // namespace

Alert *Alert::show(const AlertContent &content, QObject *context) {
    return new Alert(content, context, false);
}

Alert *Alert::showSheet(const AlertContent &content, QObject *context) {
    return new Alert(content, context, true);
}

Alert *Alert::current() {
    return stack().isEmpty() ? nullptr : stack().last();
}

Alert::Alert(const AlertContent &content, QObject *context, bool isSheet)
    : Overlay(WindowLevel::Alert), m_content(content), m_isSheet(isSheet),
      m_context(context ? std::optional(QPointer(context)) : std::nullopt),
      m_panel(add<View>(this, {})), m_earlierFocus(window()->focusWidget()) {
    setAccessibleName(content.title.isEmpty() ? content.message : content.title);
    if (isSheet)
        buildSheet();
    else
        buildDialog();
    if (Alert *older = current())
        older->hide();
    stack().append(this);
    setFocus();
    connect(this, &View::resized, this, [this] { reveal(m_animation.isRunning() ? 0 : 1); });
    m_animation = animate(this, {.duration = 0.25, .curve = QEasingCurve::OutCubic},
                          [this](double progress) { reveal(progress); });
}

Alert::~Alert() {
    // Removed as an overlay, or destroyed, it must still give the screen back to the older one.
    if (stack().contains(this))
        leaveStack();
}

int Alert::addTexts(QWidget *card) {
    const QColor color = m_isSheet ? kGrayColor : Qt::black;
    const int width = card->width() - 2 * kPadding;
    int bottom = 0;
    for (const auto &[text, textFont] : {std::pair{m_content.title, boldFont(m_isSheet ? 13 : 17)},
                                         {m_content.message, views::font(13)}}) {
        if (text.isEmpty())
            continue;
        const TextStyle style = {textFont, color, Qt::AlignHCenter, 0};
        const double height = std::min(textSize(text, style, width).height(), this->height() * 0.5);
        const int top = bottom == 0 ? kPadding : bottom + 5;
        bottom =
            top + add<Label>(card, QRectF(kPadding, top, width, height), text, style)->height();
    }
    return bottom == 0 ? 0 : bottom + kPadding;
}

int Alert::addButtons(QWidget *card, const QList<qsizetype> &indexes, int top, bool sideBySide) {
    QRect frame(0, top, card->width() / (sideBySide ? 2 : 1), m_isSheet ? 54 : 44);
    int bottom = top;
    for (const qsizetype index : indexes) {
        const AlertButton &entry = m_content.buttons[index];
        const bool bold = entry.style == Style::Cancel || entry.style == Style::Preferred;
        auto *button = add<Button>(card, frame, entry.title);
        button->setFont(bold ? boldFont(17) : views::font(17));
        button->setTitleColor(entry.style == Style::Destructive ? kDestructiveColor : kTintColor);
        button->onTap(this, [this, index] { choose(index); });

        const Backdrop rule = {QColor(0, 0, 0, 28)};
        if (frame.y() > 0)
            add<View>(card, QRect(frame.x(), frame.y(), frame.width(), 1), rule);
        if (frame.x() > 0)
            add<View>(card, QRect(frame.x(), frame.y(), 1, frame.height()), rule);
        bottom = frame.y() + frame.height();
        frame.translate(sideBySide ? QPoint(frame.width(), 0) : QPoint(0, frame.height()));
    }
    return bottom;
}

void Alert::buildDialog() {
    QList<qsizetype> indexes(m_content.buttons.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    const auto isShort = [](const AlertButton &button) {
        return textSize(button.title, {boldFont(17)}).width() < kDialogWidth / 2 - 8;
    };
    const bool sideBySide = indexes.size() == 2 && std::ranges::all_of(m_content.buttons, isShort);
    m_panel->setBackdrop(kCard);
    m_panel->resize(kDialogWidth, 0);
    m_panel->resize(kDialogWidth, addButtons(m_panel, indexes, addTexts(m_panel), sideBySide));
}

void Alert::buildSheet() {
    QList<qsizetype> choices;
    QList<qsizetype> waysOut;
    for (qsizetype i = 0; i < m_content.buttons.size(); ++i)
        (m_content.buttons[i].style == Style::Cancel ? waysOut : choices).append(i);

    const int cardWidth = std::min(width() - 2 * kSheetGap, kWidestSheet);
    auto *upper = add<View>(m_panel, QRect(0, 0, cardWidth, 0), kCard);
    upper->resize(cardWidth, addButtons(upper, choices, addTexts(upper), false));
    auto *lower = add<View>(m_panel, QRect(0, upper->height() + kSheetGap, cardWidth, 0), kCard);
    lower->resize(cardWidth, addButtons(lower, waysOut, 0, false));
    m_panel->resize(cardWidth, lower->y() + lower->height() + kSheetGap);

    auto *tap = new TapRecognizer(this, [this] { escape(); });
    tap->shouldReceiveTouch = [this, tap] { return tap->location(this).y() < m_panel->y(); };
}

void Alert::reveal(double progress) {
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, float(0.4 * progress)));
    if (m_isSheet)
        return m_panel->move((width() - m_panel->width()) / 2,
                             height() - qRound(m_panel->height() * progress));
    setCenter(m_panel, QRectF(rect()).center());
    setAlpha(m_panel, progress);
    const double scale = stack().contains(this) ? interpolate(1.15, 1.0, progress) : 1;
    setTransform(m_panel, QTransform::fromScale(scale, scale));
}

void Alert::choose(qsizetype index) {
    if (!stack().contains(this))
        return;
    dismiss();
    const auto action = m_content.buttons[index].action;
    if (action && (!m_context || *m_context))
        action();
}

void Alert::escape() {
    const QList<AlertButton> &buttons = m_content.buttons;
    auto way = std::ranges::find(buttons, Style::Cancel, &AlertButton::style);
    if (way == buttons.end())
        way =
            std::ranges::find_if(buttons, [](const AlertButton &button) { return !button.action; });
    if (way != buttons.end())
        choose(way - buttons.begin());
}

void Alert::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape)
        escape();
}

void Alert::leaveStack() {
    const bool wasCurrent = current() == this;
    stack().removeOne(this);
    if (!wasCurrent)
        return;
    if (Alert *older = current()) {
        older->QWidget::show();
        older->setFocus();
    } else if (m_earlierFocus && m_earlierFocus->isVisible()) {
        m_earlierFocus->setFocus();
    } else {
        clearFocus();
    }
}

void Alert::dismiss(bool animated) {
    if (!stack().contains(this))
        return;
    leaveStack();
    setInteractive(this, false);
    m_animation.stop();
    if (!animated)
        return remove();
    m_animation = animate(
        this, {.duration = 0.2}, [this](double progress) { reveal(1 - progress); },
        [this](bool) { remove(); });
}

Alert *showNotice(const QString &title, const QString &message, const QString &button) {
    return Alert::show({title, message, {{.title = button, .style = Style::Cancel}}});
}

} // namespace views
