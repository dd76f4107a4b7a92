#pragma once

#include "weibo/label/attributed_text.h"

#include <QTextLayout>

#include <memory>

class QPainter;

namespace weibo {

/// Attributed text broken into lines of one width, with its top left corner at the origin.
class TextFrame {
public:
    /// A width or a height that no text reaches.
    static constexpr double kUnbounded = 1e6;

    /// `font` is for the runs that have none, and gives the thickness of strike-out lines.
    TextFrame(AttributedText text, QFont font, double width);

    double width() const { return m_width; }

    /// How many lines fit `height`, and at most `limit` unless that is 0. The first always counts:
    /// it is better clipped than missing.
    int lineCount(double height, int limit = 0) const;
    /// Of the first `count` lines, with their indents and spacing.
    QSizeF size(int count) const;

    /// The character under the point in the first `count` lines.
    std::optional<qsizetype> indexAt(QPointF point, int count) const;

    /// Draws the first `count` lines. If text remains and `mode` truncates, the last one shows
    /// that.
    void draw(QPainter &painter, int count, LineBreakMode mode) const;

private:
    /// Text on its way to the screen: a paragraph, or a line that was truncated.
    struct Shaped {
        AttributedText text;
        QTextLayout layout;
    };
    struct Line {
        std::shared_ptr<Shaped> shaped;
        QTextLine line;
        /// Where `shaped` starts in the whole text.
        qsizetype offset = 0;
        /// What an ellipsis stands for, in `shaped`'s own indexes.
        TextRange elided;
        /// In the whole text.
        TextRange range;
        ParagraphStyle style;
        double indent = 0;
        /// The left end of the baseline.
        QPointF origin;
        /// Where the frame ends if this line is its last.
        double bottom = 0;
    };

    std::shared_ptr<Shaped> shape(AttributedText text, QTextOption::WrapMode wrapping) const;
    void addParagraph(TextRange range, qsizetype separatorLength);
    double leftEdgeOf(const Line &line) const;
    double roomOf(const Line &line) const;
    void setUnbroken(Line &line, AttributedText text) const;
    void truncate(Line &line, const AttributedText &text, LineBreakMode mode,
                  const std::optional<TextAttributes> &ellipsisAttributes) const;
    Line endedByEllipsis(Line line, LineBreakMode mode) const;
    void drawLine(QPainter &painter, const Line &line) const;
    void drawStrike(QPainter &painter, const Line &line, const AttributedText::Run &run) const;

    const AttributedText m_text;
    const QFont m_font;
    const double m_width;
    std::vector<Line> m_lines;
};

} // namespace weibo
