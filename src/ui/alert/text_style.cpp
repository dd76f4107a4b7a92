#include "ui/alert/text_style.h"

#include <cmath>

namespace ui {

QSizeF getLableRectWithMaxWidth(views::Label *label, const LabelTextStyle &style, double maxWidth) {
    const double kerning = std::max(0.0, std::trunc(style.characterSpace));
    views::TextStyle base = label->textStyle();
    base.font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    base.lineSpacing = std::max(0.0, style.lineSpace);
    label->setTextStyle(base);

    QTextCharFormat keyword;
    if (style.keywordsFont) {
        QFont font = *style.keywordsFont;
        font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
        keyword.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    }
    if (style.keywordsColor)
        keyword.setForeground(*style.keywordsColor);

    QTextCharFormat underline;
    underline.setFontUnderline(true);
    if (style.underlineColor)
        underline.setUnderlineColor(*style.underlineColor);

    QList<QTextLayout::FormatRange> spans;
    for (const auto &[text, format] :
         {std::pair{style.keywords, keyword}, {style.underlineStr, underline}}) {
        if (const qsizetype start = label->text().indexOf(text); start >= 0 && !text.isEmpty())
            spans.append({int(start), int(text.size()), format});
    }
    label->setSpans(spans);
    return label->sizeThatFits(maxWidth);
}

} // namespace ui
