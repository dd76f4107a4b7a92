#include "weibo/label/attributed_label.h"

#include "platform/views/view.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

namespace weibo {
namespace {

/// Wrapping at words leaves the ends of lines unused.
constexpr double kWordWrappingAllowance = 1.1557273497909217;

double sizeOf(const QFont &font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

/// `size` is in the unit that the font already has.
QFont resized(QFont font, double size) {
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::ceil(size))));
    else
        font.setPointSizeF(std::max(1.0, size));
    return font;
}

template <typename Function, typename... Arguments>
bool callIfSet(const Function &function, const Arguments &...arguments) {
    if (function)
        function(arguments...);
    return bool(function);
}

/// Whether the delegate has a call for the link's kind.
bool reportByKind(const WBAttributedLabel::Delegate &delegate, const TextLink &link) {
    if (const auto *url = std::get_if<platform::RawUrl>(&link.target))
        return callIfSet(delegate.didSelectLinkWithURL, *url);
    if (const auto *address = std::get_if<TextLink::Address>(&link.target))
        return callIfSet(delegate.didSelectLinkWithAddress, *address);
    if (const auto *phone = std::get_if<TextLink::PhoneNumber>(&link.target))
        return callIfSet(delegate.didSelectLinkWithPhoneNumber, phone->number);
    if (const auto *date = std::get_if<TextLink::Date>(&link.target)) {
        return (date->timeZone && callIfSet(delegate.didSelectLinkWithDateInTimeZone, date->date,
                                            *date->timeZone, date->duration)) ||
               callIfSet(delegate.didSelectLinkWithDate, date->date);
    }
    return false;
}

} // namespace

WBAttributedLabel::WBAttributedLabel(QWidget *parent)
    : QLabel(parent), m_tap(new views::TapRecognizer(this, [this] { handleTap(); })) {
    setTextFormat(Qt::PlainText);
    setFont(views::font(17));
    m_tap->shouldReceiveTouch = [this] { return linkAtPoint(m_tap->location(this)).has_value(); };
}

void WBAttributedLabel::setAppearance(const Appearance &appearance) {
    m_appearance = appearance;
    setNeedsLayout();
}

void WBAttributedLabel::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    setNeedsLayout();
}

void WBAttributedLabel::setNeedsLayout() {
    m_frame.reset();
    updateGeometry();
    update();
}

void WBAttributedLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        setNeedsLayout();
    QLabel::changeEvent(event);
}

TextAttributes WBAttributedLabel::labelAttributes() const {
    const Appearance &look = m_appearance;
    const ParagraphStyle style{
        .alignment = alignment() & Qt::AlignHorizontal_Mask,
        .lineBreakMode = look.numberOfLines == 1 ? look.lineBreakMode : LineBreakMode::WordWrapping,
        .lineSpacing = look.leading,
        .lineHeightMultiple = look.lineHeightMultiple,
        .firstLineHeadIndent = look.firstLineIndent + look.textInsets.left(),
        .paragraphSpacingBefore = look.textInsets.top(),
        .paragraphSpacing = look.textInsets.bottom(),
        .headIndent = look.textInsets.left(),
        .tailIndent = look.textInsets.right()};
    return {.font = font(), .color = look.textColor, .paragraphStyle = style};
}

void WBAttributedLabel::setText(const QString &text, const Configure &configure) {
    setTextAfterInheritingLabelAttributes(AttributedText(text), configure);
}

void WBAttributedLabel::setTextAfterInheritingLabelAttributes(AttributedText text,
                                                              const Configure &configure) {
    text.addAttributes(labelAttributes());
    setText(configure ? configure(std::move(text)) : std::move(text));
}

void WBAttributedLabel::setText(std::optional<AttributedText> text) {
    const QString string = text ? text->string() : QString();
    m_links.clear();
    if (text && m_detectorTypes)
        m_links = detectedLinksInString(string, {0, string.size()});
    for (const TextLink &link : m_links)
        text->addAttributes(linkAttributes, link.range);
    QLabel::setText(string);
    setAttributedText(std::move(text));
}

void WBAttributedLabel::setAttributedText(std::optional<AttributedText> text) {
    if (text == m_text)
        return;
    m_text = std::move(text);
    setNeedsLayout();
    Q_EMIT attributedTextChanged();
}

void WBAttributedLabel::setDataDetectorTypes(DataDetectorTypes types) {
    m_detectorTypes = types;
    Q_EMIT dataDetectorTypesChanged();
}

void WBAttributedLabel::addLinkWithTextCheckingResult(const TextLink &link) {
    addLinkWithTextCheckingResult(link, linkAttributes);
}

void WBAttributedLabel::addLinkWithTextCheckingResult(const TextLink &link,
                                                      const TextAttributes &attributes) {
    std::optional<AttributedText> text = m_text;
    if (text)
        text->addAttributes(attributes, link.range);
    m_links.push_back(link);
    setAttributedText(std::move(text));
}

void WBAttributedLabel::addLinkToURL(const platform::RawUrl &url, TextRange range) {
    addLinkWithTextCheckingResult({range, url});
}

void WBAttributedLabel::addLinkToAddress(const TextLink::Address &address, TextRange range) {
    addLinkWithTextCheckingResult({range, address});
}

void WBAttributedLabel::addLinkToPhoneNumber(const QString &number, TextRange range) {
    addLinkWithTextCheckingResult({range, TextLink::PhoneNumber{number}});
}

void WBAttributedLabel::addLinkToDate(const TextLink::Date &date, TextRange range) {
    addLinkWithTextCheckingResult({range, date});
}

std::optional<TextLink> WBAttributedLabel::linkAtCharacterIndex(qsizetype index) const {
    const auto link = std::ranges::find_if(
        m_links, [index](const TextLink &each) { return each.range.contains(index); });
    return link == m_links.end() ? std::nullopt : std::optional(*link);
}

std::optional<qsizetype> WBAttributedLabel::characterIndexAtPoint(QPointF point) const {
    const QRectF area = textRectForBounds(rect());
    if (!m_text || !(area & rect()).contains(point))
        return std::nullopt;
    const TextFrame &frame = shownFrame(area.width());
    return frame.indexAt(point - area.topLeft(),
                         frame.lineCount(area.height(), m_appearance.numberOfLines));
}

std::optional<TextLink> WBAttributedLabel::linkAtPoint(QPointF point) const {
    const auto index = characterIndexAtPoint(point);
    return index ? linkAtCharacterIndex(*index) : std::nullopt;
}

void WBAttributedLabel::handleTap() {
    const auto link = linkAtPoint(m_tap->location(this));
    if (!link)
        return;
    const Delegate receiver = delegate; // It may replace itself, or destroy the label.
    if (!reportByKind(receiver, *link))
        callIfSet(receiver.didSelectLinkWithTextCheckingResult, *link);
}

QRectF WBAttributedLabel::textRectForBounds(const QRectF &bounds) const {
    if (!m_text || m_appearance.verticalAlignment == VerticalAlignment::Top)
        return bounds;
    const TextFrame &frame = shownFrame(bounds.width());
    const double textHeight = std::ceil(frame.size(frame.lineCount(bounds.height())).height());
    const double spare = bounds.height() - textHeight;
    if (spare <= 0)
        return bounds;
    if (m_appearance.verticalAlignment == VerticalAlignment::Bottom)
        return bounds.translated(0, spare);
    const double above = std::floor(spare / 2);
    return {bounds.x(), bounds.y() + above, bounds.width(), textHeight + above};
}

QSize WBAttributedLabel::sizeThatFits(QSize size) const {
    if (!m_text)
        return text().isEmpty() ? QSize(0, 0) : QLabel::sizeHint();
    const int lines = m_appearance.numberOfLines;
    const auto limit = [](int side) { return side > 0 ? side : TextFrame::kUnbounded; };
    const TextFrame frame(*m_text, font(), limit(lines == 1 ? 0 : size.width()));
    const QSizeF needed = frame.size(frame.lineCount(limit(size.height()), lines > 1 ? lines : 0));
    return {int(std::ceil(needed.width())), int(std::ceil(needed.height() + 1))};
}

QSize WBAttributedLabel::sizeHint() const {
    return sizeThatFits({0, 0});
}

QSize WBAttributedLabel::minimumSizeHint() const {
    return {0, 0};
}

AttributedText WBAttributedLabel::textShrunkToFit(double width) const {
    const Appearance &look = m_appearance;
    if (!look.adjustsFontSizeToFitWidth || look.numberOfLines < 1)
        return *m_text;
    const double available = width * look.numberOfLines;
    double needed = sizeThatFits({0, 0}).width();
    if (look.numberOfLines > 1 && look.lineBreakMode == LineBreakMode::WordWrapping)
        needed *= kWordWrappingAllowance;
    if (needed <= available)
        return *m_text;

    AttributedText shrunk = *m_text;
    for (const auto &[range, attributes] : m_text->runs()) {
        const QFont own = attributes.font.value_or(font());
        const double size = std::max(std::floor(sizeOf(own) * available / needed),
                                     sizeOf(font()) * look.minimumScaleFactor);
        shrunk.addAttributes({.font = resized(own, size)}, range);
    }
    return shrunk;
}

const TextFrame &WBAttributedLabel::shownFrame(double width) const {
    if (!m_frame || m_frame->width() != width) {
        AttributedText text = textShrunkToFit(width);
        if (m_highlighted)
            text.addAttributes({.color = m_appearance.highlightedTextColor});
        m_frame.emplace(std::move(text), font(), width);
    }
    return *m_frame;
}

void WBAttributedLabel::paintEvent(QPaintEvent *event) {
    if (!m_text)
        return QLabel::paintEvent(event);
    QPainter painter(this);
    if (m_appearance.shadowColor && !m_highlighted)
        drawTextWithShadow(painter);
    else
        drawText(painter);
}

void WBAttributedLabel::drawText(QPainter &painter) const {
    const QRectF area = textRectForBounds(rect());
    const TextFrame &frame = shownFrame(area.width());
    painter.translate(area.topLeft());
    frame.draw(painter, frame.lineCount(area.height(), m_appearance.numberOfLines),
               m_appearance.lineBreakMode);
}

void WBAttributedLabel::drawTextWithShadow(QPainter &painter) const {
    const double scale = devicePixelRatioF();
    QPixmap glyphs(size() * scale);
    glyphs.fill(Qt::transparent);
    {
        QPainter glyphPainter(&glyphs);
        glyphPainter.scale(scale, scale);
        drawText(glyphPainter);
    }

    // Qt offers its blur only as an effect, and one on the widget would shadow its background too.
    auto shadow = std::make_unique<QGraphicsDropShadowEffect>();
    shadow->setColor(*m_appearance.shadowColor);
    shadow->setOffset(m_appearance.shadowOffset * scale);
    shadow->setBlurRadius(m_appearance.shadowRadius * scale);
    QGraphicsScene scene;
    scene.addPixmap(glyphs)->setGraphicsEffect(shadow.release());

    QImage shadowed(glyphs.size(), QImage::Format_ARGB32_Premultiplied);
    shadowed.fill(Qt::transparent);
    {
        QPainter scenePainter(&shadowed);
        scene.render(&scenePainter, shadowed.rect(), shadowed.rect());
    }
    painter.drawImage(rect(), shadowed);
}

} // namespace weibo
