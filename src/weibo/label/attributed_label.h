#pragma once

#include "platform/views/gesture.h"
#include "weibo/label/text_frame.h"
#include "weibo/label/text_link.h"

#include <QLabel>

#include <functional>

namespace weibo {

/// A label for attributed text, ranges of which are links that can be tapped. A tap anywhere
/// else goes to the view behind it. `QLabel::text()` is the plain string. Main thread.
class WBAttributedLabel : public QLabel {
    Q_OBJECT

public:
    enum class VerticalAlignment { Center, Top, Bottom };

    /// With `font()` and the horizontal part of `alignment()`, how the label looks.
    struct Appearance {
        /// A text takes these over when it is set, and keeps them.
        QColor textColor = Qt::black;
        double leading = 0;
        double lineHeightMultiple = 0;
        double firstLineIndent = 0;
        QMarginsF textInsets;

        /// 0 is any number.
        int numberOfLines = 1;
        LineBreakMode lineBreakMode = LineBreakMode::TruncatingTail;
        VerticalAlignment verticalAlignment = VerticalAlignment::Center;
        bool adjustsFontSizeToFitWidth = false;
        double minimumScaleFactor = 0;
        std::optional<QColor> highlightedTextColor;
        /// There is no shadow while the label is highlighted.
        std::optional<QColor> shadowColor;
        QPointF shadowOffset{0, -1};
        double shadowRadius = 0;
    };

    /// A tap calls the one for its kind of link or, if that is not set, the last.
    struct Delegate {
        std::function<void(const platform::RawUrl &)> didSelectLinkWithURL;
        std::function<void(const TextLink::Address &)> didSelectLinkWithAddress;
        std::function<void(const QString &)> didSelectLinkWithPhoneNumber;
        /// Also for a date with a time zone, if the next is not set.
        std::function<void(const QDateTime &)> didSelectLinkWithDate;
        std::function<void(const QDateTime &, const QTimeZone &, double duration)>
            didSelectLinkWithDateInTimeZone;
        std::function<void(const TextLink &)> didSelectLinkWithTextCheckingResult;
    };

    using Configure = std::function<std::optional<AttributedText>(AttributedText)>;

    explicit WBAttributedLabel(QWidget *parent = nullptr);

    Delegate delegate;
    /// What a link's range gets when the link is added.
    TextAttributes linkAttributes{.color = Qt::blue, .underline = true};

    const Appearance &appearance() const { return m_appearance; }
    void setAppearance(const Appearance &appearance);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    /// Each replaces the text, and the links by those that are detected in it. A plain string gets
    /// the label's attributes.
    void setText(const QString &text, const Configure &configure = {});
    void setText(std::optional<AttributedText> text);
    /// The label's attributes override the text's own; `configure` then has the last word.
    void setTextAfterInheritingLabelAttributes(AttributedText text,
                                               const Configure &configure = {});

    const std::optional<AttributedText> &attributedText() const { return m_text; }
    /// Changes only what is drawn: the links and `text()` stay.
    void setAttributedText(std::optional<AttributedText> text);

    DataDetectorTypes dataDetectorTypes() const { return m_detectorTypes; }
    /// For the texts that are set from now on.
    void setDataDetectorTypes(DataDetectorTypes types);

    /// In the order in which they were added.
    const std::vector<TextLink> &links() const { return m_links; }
    void addLinkWithTextCheckingResult(const TextLink &link);
    void addLinkWithTextCheckingResult(const TextLink &link, const TextAttributes &attributes);
    void addLinkToURL(const platform::RawUrl &url, TextRange range);
    void addLinkToAddress(const TextLink::Address &address, TextRange range);
    void addLinkToPhoneNumber(const QString &number, TextRange range);
    void addLinkToDate(const TextLink::Date &date, TextRange range);

    /// Of links that overlap, the one that was added first.
    std::optional<TextLink> linkAtCharacterIndex(qsizetype index) const;
    std::optional<qsizetype> characterIndexAtPoint(QPointF point) const;
    std::optional<TextLink> linkAtPoint(QPointF point) const;
    /// The links that the label's detector types find in `range` of `text`; none without a type.
    std::vector<TextLink> detectedLinksInString(const QString &text, TextRange range) const {
        return m_detectorTypes ? detectLinks(text, range, m_detectorTypes)
                               : std::vector<TextLink>();
    }

    views::TapRecognizer *tapGestureRecognizer() const { return m_tap; }

    /// Where the lines go within `bounds`; the first is at its top.
    QRectF textRectForBounds(const QRectF &bounds) const;
    /// A side of 0 is no limit.
    QSize sizeThatFits(QSize size) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void attributedTextChanged();
    void dataDetectorTypesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TextAttributes labelAttributes() const;
    AttributedText textShrunkToFit(double width) const;
    const TextFrame &shownFrame(double width) const;
    void setNeedsLayout();
    void handleTap();
    void drawText(QPainter &painter) const;
    void drawTextWithShadow(QPainter &painter) const;

    Appearance m_appearance;
    bool m_highlighted = false;
    std::optional<AttributedText> m_text;
    DataDetectorTypes m_detectorTypes;
    std::vector<TextLink> m_links;
    /// The text as it is drawn and hit: shrunk and highlighted. Made when first needed.
    mutable std::optional<TextFrame> m_frame;
    views::TapRecognizer *m_tap;
};

} // namespace weibo
