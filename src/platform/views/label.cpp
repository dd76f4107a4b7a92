#include "platform/views/label.h"

#include <QPainter>

#include <cmath>

namespace views {
namespace {

// The typeface's own line spacing is far looser than the screens are laid out for.
double lineHeight(const QFont &font) {
    return std::ceil(QFontInfo(font).pixelSize() * 1.3);
}

/// Breaks the text into at most `maxLines` lines (0 for any number) and returns their size.
QSizeF breakLines(QTextLayout &layout, const TextStyle &style, double width, int maxLines) {
    layout.setText(layout.text().replace('\n', QChar::LineSeparator));
    QTextOption option(style.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(maxLines == 1 ? QTextOption::WrapAnywhere
                                     : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    const double step = lineHeight(style.font);
    QSizeF size(0, 0);
    layout.beginLayout();
    while (maxLines == 0 || layout.lineCount() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (layout.lineCount() > 1)
            size.rheight() += style.lineSpacing;
        line.setPosition({0, size.height() + (step - line.height()) / 2});
        size = {std::max(size.width(), std::ceil(line.naturalTextWidth())), size.height() + step};
    }
    layout.endLayout();
    return size;
}

} // namespace

Label::Label(const QString &text, const TextStyle &style, QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(style);
    setInteractive(this, false);
}

void Label::setTextStyle(const TextStyle &style) {
    m_style = style;
    update();
}

void Label::setTextColor(const QColor &color) {
    m_style.color = color;
    update();
}

void Label::setBackdrop(const Backdrop &backdrop) {
    m_backdrop = backdrop;
    update();
}

void Label::setSpans(const QList<QTextLayout::FormatRange> &spans) {
    m_spans = spans;
    update();
}

QSizeF Label::sizeThatFits(double width) const {
    if (text().isEmpty())
        return {0, 0};
    QTextLayout layout(text(), m_style.font);
    layout.setFormats(m_spans);
    return breakLines(layout, m_style, width, m_style.lines);
}

QSize Label::sizeHint() const {
    return textSize(text(), m_style).toSize();
}

void Label::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    m_backdrop.paint(painter, rect());

    const double gap = m_style.lineSpacing;
    const int room = std::max(1, int((height() + gap + 2) / (lineHeight(m_style.font) + gap)));
    QTextLayout layout(text(), m_style.font);
    layout.setFormats(m_spans);
    const QSizeF size = breakLines(layout, m_style, width(),
                                   m_style.lines == 0 ? room : std::min(room, m_style.lines));
    double top = (height() - size.height()) / 2;
    if (m_style.alignment.testAnyFlags(Qt::AlignTop | Qt::AlignBottom))
        top = m_style.alignment.testFlag(Qt::AlignTop) ? 0 : 2 * top;

    painter.setPen(m_style.color);
    painter.setFont(m_style.font);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QString rest = layout.text().mid(line.textStart());
        if (i + 1 < layout.lineCount() || rest.trimmed().size() <= line.textLength()) {
            line.draw(&painter, {0, top});
            continue;
        }
        const QString cut =
            QFontMetricsF(m_style.font).elidedText(rest.simplified(), Qt::ElideRight, width());
        painter.drawText(QRectF(0, top + line.y(), width(), line.height()), cut,
                         layout.textOption());
    }
}

QSizeF textSize(const QString &text, const TextStyle &style, double width) {
    if (text.isEmpty())
        return {0, 0};
    QTextLayout layout(text, style.font);
    return breakLines(layout, style, width, style.lines);
}

} // namespace views
