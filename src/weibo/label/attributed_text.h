#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace weibo {

/// In UTF-16 units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool contains(qsizetype index) const { return index >= location && index < end(); }
    bool operator==(const TextRange &) const = default;
};

/// The last four keep a paragraph on one line.
enum class LineBreakMode {
    WordWrapping,
    CharWrapping,
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};

/// A paragraph has the style of its first character.
struct ParagraphStyle {
    /// Left, right or centre; anything else follows the direction of the text.
    Qt::Alignment alignment;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double lineSpacing = 0;
    /// 0 is the natural height.
    double lineHeightMultiple = 0;
    double firstLineHeadIndent = 0;
    double paragraphSpacingBefore = 0;
    double paragraphSpacing = 0;
    double headIndent = 0;
    /// From the right edge.
    double tailIndent = 0;

    bool operator==(const ParagraphStyle &) const = default;
};

struct TextAttributes {
    std::optional<QFont> font;
    /// Black when absent.
    std::optional<QColor> color;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    /// 1 raises the text and -1 lowers it.
    std::optional<int> superscript;
    std::optional<ParagraphStyle> paragraphStyle;

    bool operator==(const TextAttributes &) const = default;
};

/// A string whose ranges carry attributes. A range is cut to the string.
class AttributedText {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;

        bool operator==(const Run &) const = default;
    };

    AttributedText() = default;
    explicit AttributedText(const QString &string, const TextAttributes &attributes = {});

    const QString &string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }
    /// They cover the string in order, and neighbours differ.
    const std::vector<Run> &runs() const { return m_runs; }
    /// None outside the string.
    TextAttributes attributesAt(qsizetype index) const;
    AttributedText substring(TextRange range) const;

    /// Those that are present replace the ones that the range has.
    void addAttributes(const TextAttributes &attributes, TextRange range);
    void addAttributes(const TextAttributes &attributes);
    void append(const AttributedText &text);

    bool operator==(const AttributedText &) const = default;

private:
    void appendRun(QStringView string, const TextAttributes &attributes);

    QString m_string;
    std::vector<Run> m_runs;
};

/// Empty if they do not overlap.
TextRange intersection(TextRange first, TextRange second);

} // namespace weibo
