#pragma once

#include "platform/views/view.h"

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace views {

struct TextStyle {
    QFont font = views::font(17);
    QColor color = Qt::black;
    /// Centred vertically unless it says otherwise.
    Qt::Alignment alignment = Qt::AlignLeft;
    /// 0 for as many as the text needs. What does not fit ends in an ellipsis.
    int lines = 1;
    /// Added between the lines.
    double lineSpacing = 0;
};

/// Text that is always shown as it is, never as markup. It lets the mouse through.
class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(const QString &text = {}, const TextStyle &style = {},
                   QWidget *parent = nullptr);

    const TextStyle &textStyle() const { return m_style; }
    void setTextStyle(const TextStyle &style);
    void setTextColor(const QColor &color);
    void setBackdrop(const Backdrop &backdrop);

    /// Stretches of the text with a look of their own.
    const QList<QTextLayout::FormatRange> &spans() const { return m_spans; }
    void setSpans(const QList<QTextLayout::FormatRange> &spans);

    /// Lines that would cross `area`, given in the label's coordinates, end short of its left edge,
    /// so that something laid over the label there hides none of the text. Empty for none.
    void setKeepClear(const QRectF &area);

    /// The size that the text takes when it may be `width` wide.
    QSizeF sizeThatFits(double width) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// The text laid out for the label's present text and size, made again only when they or
    /// what shapes the text change: a label under something that moves is painted at every frame.
    struct Laid {
        QString text;
        QSize size;
        /// A text option takes the application's direction when it is made, and with it the side
        /// that the lines keep to.
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::unique_ptr<QTextLayout> layout;
        double top = 0;
    };
    const Laid &laidOut();

    TextStyle m_style;
    Backdrop m_backdrop;
    QList<QTextLayout::FormatRange> m_spans;
    QRectF m_keepClear;
    Laid m_laid;
};

/// The size that a `Label` of this style needs for `text` within `width`, without making one.
QSizeF textSize(const QString &text, const TextStyle &style, double width = 1e6);
/// The same for a label of `frame`'s size whose text keeps clear of `area`, as `setKeepClear` says.
QSizeF textSize(const QString &text, const TextStyle &style, const QSizeF &frame,
                const QRectF &area);

} // namespace views
