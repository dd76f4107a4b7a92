#include "platform/views/label.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <vector>

namespace views {
namespace {

// The typeface's own line spacing is far looser than the screens are laid out for.
double lineHeight(const QFont &font) {
    return std::ceil(QFontInfo(font).pixelSize() * 1.3);
}

/// Breaks the text into at most `maxLines` lines (0 for any number) and returns their size. The
/// lines start `top` down the label, and those that cross `clear` end at its left edge; `narrow`
/// has those of earlier tries as well, and gains those of this one.
QSizeF breakLines(QTextLayout &layout, const TextStyle &style, double width, int maxLines,
                  const QRectF &clear = {}, double top = 0, std::vector<bool> *narrow = nullptr) {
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
        if (layout.lineCount() > 1)
            size.rheight() += style.lineSpacing;
        const double y = top + size.height();
        bool crosses = !clear.isEmpty() && y < clear.bottom() && y + step > clear.top();
        if (narrow) {
            const auto index = size_t(layout.lineCount() - 1);
            narrow->resize(std::max(narrow->size(), index + 1));
            crosses = (*narrow)[index] = (*narrow)[index] || crosses;
        }
        line.setLineWidth(crosses ? std::clamp(clear.left(), 0.0, width) : width);
        line.setPosition({0, size.height() + (step - line.height()) / 2});
        size = {std::max(size.width(), std::ceil(line.naturalTextWidth())), size.height() + step};
    }
    layout.endLayout();
    return size;
}

double topOf(const TextStyle &style, double frameHeight, const QSizeF &text) {
    const double centred = (frameHeight - text.height()) / 2;
    if (!style.alignment.testAnyFlags(Qt::AlignTop | Qt::AlignBottom))
        return centred;
    return style.alignment.testFlag(Qt::AlignTop) ? 0 : 2 * centred;
}

/// Lays the text out in a frame, where it stands as `topOf` says, and returns its size and top.
/// Lines that end short of `clear` may add a line, which moves the text, so it is laid out again
/// until it stays where it was laid out. A line once made short stays short, so that the text only
/// grows from one try to the next and cannot swing between two layouts.
std::pair<QSizeF, double> layOut(QTextLayout &layout, const TextStyle &style, const QSizeF &frame,
                                 int maxLines, const QRectF &clear) {
    QSizeF size = breakLines(layout, style, frame.width(), maxLines);
    double top = topOf(style, frame.height(), size);
    std::vector<bool> narrow;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds && !clear.isEmpty(); ++round) {
        size = breakLines(layout, style, frame.width(), maxLines, clear, top, &narrow);
        const double settled = topOf(style, frame.height(), size);
        if (settled == top)
            break;
        top = settled;
        if (round + 1 == kRounds)
            size = breakLines(layout, style, frame.width(), maxLines, clear, top, &narrow);
    }
    return {size, top};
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
    m_laid.layout.reset();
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
    m_laid.layout.reset();
    update();
}

void Label::setKeepClear(const QRectF &area) {
    m_keepClear = area;
    m_laid.layout.reset();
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

const Label::Laid &Label::laidOut() {
    // The colour only paints; everything else that lays the text out resets the layout.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    if (m_laid.layout && m_laid.text == text() && m_laid.size == size() &&
        m_laid.direction == direction)
        return m_laid;
    const double gap = m_style.lineSpacing;
    const int room = std::max(1, int((height() + gap + 2) / (lineHeight(m_style.font) + gap)));
    auto layout = std::make_unique<QTextLayout>(text(), m_style.font);
    layout->setFormats(m_spans);
    const double top =
        layOut(*layout, m_style, size(), m_style.lines == 0 ? room : std::min(room, m_style.lines),
               m_keepClear)
            .second;
    m_laid = {text(), size(), direction, std::move(layout), top};
    return m_laid;
}

void Label::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    m_backdrop.paint(painter, rect());

    const QTextLayout &layout = *laidOut().layout;
    const double top = m_laid.top;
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
            QFontMetricsF(m_style.font).elidedText(rest.simplified(), Qt::ElideRight, line.width());
        painter.drawText(QRectF(0, top + line.y(), line.width(), line.height()), cut,
                         layout.textOption());
    }
}

QSizeF textSize(const QString &text, const TextStyle &style, double width) {
    if (text.isEmpty())
        return {0, 0};
    QTextLayout layout(text, style.font);
    return breakLines(layout, style, width, style.lines);
}

QSizeF textSize(const QString &text, const TextStyle &style, const QSizeF &frame,
                const QRectF &area) {
    if (text.isEmpty())
        return {0, 0};
    QTextLayout layout(text, style.font);
    return layOut(layout, style, frame, style.lines, area).first;
}

} // namespace views
