#include "weibo/controls/text_field.h"

#include "platform/views/button.h"
#include "weibo/util/images.h"

#include <QKeyEvent>

namespace weibo {
namespace {

constexpr int kClearButtonWidth = 32;

bool isEditCommand(const QKeyEvent &event) {
    using enum QKeySequence::StandardKey;
    return std::ranges::any_of(std::array{Cut, Copy, Paste, SelectAll},
                               [&](auto command) { return event.matches(command); });
}

} // namespace

WBTextField::WBTextField(QWidget *parent) : TextField({}, parent) {}

QColor WBTextField::placeholderColor() const {
    return palette().color(QPalette::PlaceholderText);
}

void WBTextField::setPlaceholderColor(const QColor &color) {
    setColor(QPalette::PlaceholderText, color);
}

void WBTextField::setTextColor(const QColor &color) {
    setColor(QPalette::Text, color);
}

void WBTextField::setColor(QPalette::ColorRole role, const QColor &color) {
    QPalette colors = palette();
    colors.setColor(role, color);
    setPalette(colors);
}

void WBTextField::showClearButtonWhileEditing() {
    auto *button = new views::Button(bundlePicture("clear_text"), "清除", this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->onTap(this, [this] { clear(); });
    m_clearButton = button;
    setTextMargins(0, 0, kClearButtonWidth, 0);
    connect(this, &QLineEdit::textChanged, this, &WBTextField::updateClearButton);
    updateClearButton();
}

void WBTextField::updateClearButton() {
    if (!m_clearButton)
        return;
    m_clearButton->setGeometry(width() - kClearButtonWidth, 0, kClearButtonWidth, height());
    m_clearButton->setVisible(isEditing() && !text().isEmpty());
}

bool WBTextField::isEditing() const {
    return window()->focusWidget() == this;
}

void WBTextField::keyPressEvent(QKeyEvent *event) {
    if (!forbiddenCopy || !isEditCommand(*event))
        TextField::keyPressEvent(event);
}

void WBTextField::focusInEvent(QFocusEvent *event) {
    TextField::focusInEvent(event);
    updateClearButton();
    if (event->reason() != Qt::ActiveWindowFocusReason)
        Q_EMIT didBeginEditing();
}

void WBTextField::focusOutEvent(QFocusEvent *event) {
    TextField::focusOutEvent(event);
    updateClearButton();
}

} // namespace weibo
