#include "platform/views/text_field.h"

#include <QPainter>
#include <QRegularExpressionValidator>

namespace views {

TextField::TextField(const Backdrop &backdrop, QWidget *parent)
    : QLineEdit(parent), m_backdrop(backdrop) {
    setFrame(false);
    setFont(views::font(17));
    setPalette(inputPalette());
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setTextMargins(int(backdrop.cornerRadius), 0, int(backdrop.cornerRadius), 0);
}

void TextField::acceptOnlyDigits() {
    setInputMethodHints(Qt::ImhDigitsOnly);
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
}

void TextField::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    m_backdrop.paint(painter, rect());
    painter.end();
    QLineEdit::paintEvent(event);
}

QPalette inputPalette() {
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, kLightGrayColor);
    palette.setColor(QPalette::Highlight, kTintColor);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

} // namespace views
