#include "weibo/label/text_frame.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>
#include <ranges>

namespace weibo {
namespace {

const QString kEllipsis = QStringLiteral("…");

/// The size at which Qt sets raised and lowered text.
constexpr double kScriptScale = 2.0 / 3;

bool truncates(LineBreakMode mode) {
    return mode >= LineBreakMode::TruncatingHead;
}

QTextOption::WrapMode wrappingOf(LineBreakMode mode) {
    return mode == LineBreakMode::WordWrapping   ? QTextOption::WrapAtWordBoundaryOrAnywhere
           : mode == LineBreakMode::CharWrapping ? QTextOption::WrapAnywhere
                                                 : QTextOption::NoWrap;
}

QTextCharFormat formatOf(const TextAttributes &attributes) {
    QTextCharFormat format;
    if (attributes.font)
        format.setFont(*attributes.font);
    format.setForeground(attributes.color.value_or(Qt::black));
    if (attributes.underline)
        format.setFontUnderline(*attributes.underline);
    if (const int shift = attributes.superscript.value_or(0)) {
        format.setVerticalAlignment(shift > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    }
    return format;
}

/// How much of a line's spare room lies to its left.
double leftShare(Qt::Alignment alignment, const QString &text) {
    if (alignment & Qt::AlignHCenter)
        return 0.5;
    if (alignment & (Qt::AlignLeft | Qt::AlignRight))
        return alignment & Qt::AlignRight ? 1 : 0;
    return text.isRightToLeft() ? 1 : 0;
}

/// Every index at which the text can be cut without splitting a character, with both ends.
std::vector<qsizetype> cutsOf(const QString &text) {
    std::vector<qsizetype> cuts{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        cuts.push_back(finder.position());
    return cuts;
}

} // namespace

TextFrame::TextFrame(AttributedText text, QFont font, double width)
    : m_text(std::move(text)), m_font(std::move(font)), m_width(width) {
    static const QRegularExpression separator("\r\n|[\n\r\u2029]");
    qsizetype start = 0;
    for (const QRegularExpressionMatch &match : separator.globalMatch(m_text.string())) {
        addParagraph({start, match.capturedStart() - start}, match.capturedLength());
        start = match.capturedEnd();
    }
    if (start < m_text.length())
        addParagraph({start, m_text.length() - start}, 0);
}

std::shared_ptr<TextFrame::Shaped> TextFrame::shape(AttributedText text,
                                                    QTextOption::WrapMode wrapping) const {
    auto shaped = std::make_shared<Shaped>();
    shaped->text = std::move(text);
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[range, attributes] : shaped->text.runs())
        formats.append({int(range.location), int(range.length), formatOf(attributes)});
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(wrapping);

    QTextLayout &layout = shaped->layout;
    layout.setText(shaped->text.string());
    layout.setFont(m_font);
    layout.setFormats(formats);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    return shaped;
}

void TextFrame::addParagraph(TextRange range, qsizetype separatorLength) {
    const TextAttributes first = m_text.attributesAt(range.location);
    const ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle());
    const auto shaped = shape(m_text.substring(range), wrappingOf(style.lineBreakMode));
    // An empty paragraph has no run to take its height from.
    if (range.length == 0 && first.font)
        shaped->layout.setFont(*first.font);

    double top = style.paragraphSpacingBefore;
    if (!m_lines.empty())
        top += m_lines.back().bottom + m_lines.back().style.lineSpacing;
    shaped->layout.beginLayout();
    for (QTextLine broken; (broken = shaped->layout.createLine()).isValid();) {
        Line line{.shaped = shaped, .line = broken, .offset = range.location, .style = style};
        line.indent = broken.lineNumber() == 0 ? style.firstLineHeadIndent : style.headIndent;
        broken.setLineWidth(roomOf(line));
        line.range = {range.location + broken.textStart(), broken.textLength()};
        if (truncates(style.lineBreakMode) && broken.naturalTextWidth() > roomOf(line))
            truncate(line, m_text.substring(line.range), style.lineBreakMode, std::nullopt);

        const double multiple = style.lineHeightMultiple > 0 ? style.lineHeightMultiple : 1;
        top += (broken.ascent() + broken.descent()) * multiple;
        line.origin = {leftEdgeOf(line), top - broken.descent()};
        line.bottom = top + style.paragraphSpacing;
        top += style.lineSpacing;
        m_lines.push_back(std::move(line));
    }
    shaped->layout.endLayout();
    m_lines.back().range.length += separatorLength;
}

double TextFrame::roomOf(const Line &line) const {
    return std::max(0.0, m_width - line.indent - line.style.tailIndent);
}

double TextFrame::leftEdgeOf(const Line &line) const {
    const double spare = std::max(0.0, roomOf(line) - line.line.naturalTextWidth());
    return line.indent + spare * leftShare(line.style.alignment, line.shaped->text.string());
}

void TextFrame::setUnbroken(Line &line, AttributedText text) const {
    line.shaped = shape(std::move(text), QTextOption::NoWrap);
    line.offset = line.range.location;
    line.shaped->layout.beginLayout();
    line.line = line.shaped->layout.createLine();
    line.line.setLineWidth(kUnbounded);
    line.shaped->layout.endLayout();
}

/// Keeps as many characters as fit beside an ellipsis, which without attributes of its own takes
/// those of the last character before it.
void TextFrame::truncate(Line &line, const AttributedText &text, LineBreakMode mode,
                         const std::optional<TextAttributes> &ellipsisAttributes) const {
    const std::vector<qsizetype> cuts = cutsOf(text.string());
    const int characters = int(cuts.size()) - 1;
    const auto fitsWith = [&](int kept) {
        const int before = mode == LineBreakMode::TruncatingHead     ? 0
                           : mode == LineBreakMode::TruncatingMiddle ? (kept + 1) / 2
                                                                     : kept;
        const qsizetype from = cuts[before];
        const qsizetype to = cuts[characters - (kept - before)];
        AttributedText shown = text.substring({0, from});
        shown.append(AttributedText(kEllipsis, ellipsisAttributes.value_or(text.attributesAt(
                                                   std::max<qsizetype>(0, from - 1)))));
        shown.append(text.substring({to, text.length()}));
        setUnbroken(line, std::move(shown));
        line.elided = {from, to - from};
        return line.line.naturalTextWidth() <= roomOf(line);
    };
    int fitting = 0;
    for (int tooMany = characters; tooMany - fitting > 1;) {
        const int middle = (fitting + tooMany) / 2;
        (fitsWith(middle) ? fitting : tooMany) = middle;
    }
    fitsWith(fitting);
}

TextFrame::Line TextFrame::endedByEllipsis(Line line, LineBreakMode mode) const {
    const TextRange range = line.range;
    const TextAttributes attributes = m_text.attributesAt(
        mode == LineBreakMode::TruncatingHead     ? range.location
        : mode == LineBreakMode::TruncatingMiddle ? range.location + range.length / 2
                                                  : range.end() - 1);
    QStringView content = QStringView(m_text.string()).mid(range.location, range.length);
    while (!content.isEmpty() && QStringView(u"\n\r\u2028\u2029").contains(content.back()))
        content.chop(1);

    AttributedText text = m_text.substring({range.location, content.size()});
    text.append(AttributedText(kEllipsis, attributes));
    setUnbroken(line, text);
    if (line.line.naturalTextWidth() > roomOf(line))
        truncate(line, text, mode, attributes);
    // It may have grown, and would otherwise run over the edge unless aligned to the left.
    line.origin.setX(leftEdgeOf(line));
    return line;
}

int TextFrame::lineCount(double height, int limit) const {
    const auto fitting =
        std::ranges::count_if(m_lines, [&](const Line &line) { return line.bottom <= height; });
    const int count = m_lines.empty() ? 0 : std::max(1, int(fitting));
    return limit > 0 ? std::min(limit, count) : count;
}

QSizeF TextFrame::size(int count) const {
    QSizeF size(0, 0);
    for (const Line &line : m_lines | std::views::take(count)) {
        const double width = line.indent + line.line.naturalTextWidth() + line.style.tailIndent;
        size = size.expandedTo({width, line.bottom});
    }
    return size;
}

std::optional<qsizetype> TextFrame::indexAt(QPointF point, int count) const {
    for (const Line &line : m_lines | std::views::take(count)) {
        if (point.y() < std::floor(line.origin.y() - line.line.ascent()))
            break;
        const double x = point.x() - line.origin.x();
        if (x < 0 || x > line.line.naturalTextWidth() ||
            point.y() > std::ceil(line.origin.y() + line.line.descent()))
            continue;
        qsizetype index = line.line.xToCursor(x, QTextLine::CursorOnCharacter);
        if (line.elided.length > 0 && index > line.elided.location)
            index += line.elided.length - kEllipsis.size();
        return line.offset + index;
    }
    return std::nullopt;
}

void TextFrame::draw(QPainter &painter, int count, LineBreakMode mode) const {
    for (int index = 0; index < count; ++index) {
        const Line &line = m_lines[index];
        if (index == count - 1 && truncates(mode) && line.range.end() < m_text.length())
            drawLine(painter,
                     endedByEllipsis(line, count == 1 ? mode : LineBreakMode::TruncatingTail));
        else
            drawLine(painter, line);
    }
}

void TextFrame::drawLine(QPainter &painter, const Line &line) const {
    line.line.draw(&painter, line.origin - QPointF(0, line.line.ascent()));
    for (const AttributedText::Run &run : line.shaped->text.runs()) {
        if (run.attributes.strikeOut.value_or(false))
            drawStrike(painter, line, run);
    }
}

void TextFrame::drawStrike(QPainter &painter, const Line &line,
                           const AttributedText::Run &run) const {
    const TextRange range =
        intersection(run.range, {line.line.textStart(), line.line.textLength()});
    if (range.length == 0)
        return;
    // The blanks at which a line was broken lie beyond its width.
    const auto xOf = [&](qsizetype index) {
        return line.origin.x() +
               std::min(line.line.cursorToX(int(index)), line.line.naturalTextWidth());
    };
    const QFontMetricsF metrics(run.attributes.font.value_or(m_font));
    const int superscript = run.attributes.superscript.value_or(0);
    const double shift = superscript > 0 ? -0.47 : superscript < 0 ? 0.25 : 0;
    const double drop = metrics.ascent() * shift - (metrics.ascent() - metrics.descent()) / 2;
    const double y = std::round(line.origin.y() + drop * (superscript ? kScriptScale : 1));
    painter.setPen(QPen(run.attributes.color.value_or(Qt::black), QFontMetricsF(m_font).lineWidth(),
                        Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QLineF(xOf(range.location), y, xOf(range.end()), y));
}

} // namespace weibo
