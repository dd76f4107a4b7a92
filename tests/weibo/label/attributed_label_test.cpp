#include "weibo/label/attributed_label.h"

#include "support/environment.h"
#include "support/screen.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <cmath>

namespace weibo {
namespace {

using enum LineBreakMode;
using platform::RawUrl;
using Vertical = WBAttributedLabel::VerticalAlignment;

/// Positions are counted in the characters of a font whose letters are equally wide.
class WeiboLabel : public testing::Test {
protected:
    WeiboLabel() {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(20);
        label.setFont(font);
        advance = QFontMetricsF(font).horizontalAdvance('x');
        lineHeight = QFontMetricsF(font).height();
    }

    void show(const QString &text, double columns, WBAttributedLabel::Appearance appearance = {}) {
        appearance.verticalAlignment = Vertical::Top;
        label.setAppearance(appearance);
        label.setText(text);
        label.resize(int(std::ceil(columns * advance)), 200);
    }

    QPointF cell(double column, double row = 0) const {
        return {(column + 0.5) * advance, (row + 0.5) * lineHeight};
    }

    QImage picture() {
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image, {}, {}, {});
        return image;
    }

    /// The rectangle around the pixels of about that colour.
    QRect inkOf(QColor color) {
        const QImage image = picture();
        QRect ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (qAbs(pixel.red() - color.red()) + qAbs(pixel.green() - color.green()) +
                        qAbs(pixel.blue() - color.blue()) <
                    100)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        return ink;
    }

    WBAttributedLabel label;
    double advance;
    double lineHeight;
};

TEST_F(WeiboLabel, TextInheritsTheLabelsAttributesAndResetsTheLinks) {
    label.setAppearance({.textColor = Qt::gray});
    label.setTextAfterInheritingLabelAttributes(
        AttributedText("<b>terms", {.color = Qt::red, .strikeOut = true}));
    label.addLinkToURL(RawUrl("a:b"), {3, 99});
    EXPECT_EQ(label.text(), "<b>terms");
    const auto &runs = label.attributedText()->runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].attributes.color, QColor(Qt::gray));
    EXPECT_EQ(runs[1].range, (TextRange{3, 5}));
    EXPECT_EQ(runs[1].attributes.color, QColor(Qt::blue));
    EXPECT_TRUE(*runs[1].attributes.underline && *runs[1].attributes.strikeOut);

    label.setText("gone", [](AttributedText) { return std::nullopt; });
    EXPECT_FALSE(label.attributedText());
    EXPECT_TRUE(label.links().empty());
    EXPECT_EQ(label.text(), "");
    EXPECT_FALSE(label.characterIndexAtPoint(cell(0)));
}

TEST_F(WeiboLabel, FindsTheCharacterUnderAPoint) {
    show("abc def\ngh", 5, {.leading = lineHeight, .numberOfLines = 0});
    EXPECT_EQ(label.characterIndexAtPoint(cell(2.3)), 2);
    EXPECT_EQ(label.characterIndexAtPoint(cell(1, 2)), 5);
    EXPECT_EQ(label.characterIndexAtPoint(cell(0, 4)), 8);
    for (const QPointF miss : {cell(1, 1), cell(4, 2), cell(0, 5), cell(-1)})
        EXPECT_FALSE(label.characterIndexAtPoint(miss)) << miss.x() << ", " << miss.y();

    show("0123456789", 5, {.lineBreakMode = TruncatingHead});
    EXPECT_EQ(label.characterIndexAtPoint(cell(4)), 9);

    label.setAlignment(Qt::AlignRight);
    show("ab", 6, {.textInsets = {0, lineHeight, advance, 0}});
    EXPECT_EQ(label.characterIndexAtPoint(cell(3, 1)), 0);
    EXPECT_FALSE(label.characterIndexAtPoint(cell(3, 0)));
}

TEST_F(WeiboLabel, TapsReachTheMostSpecificCallThatIsSet) {
    show("uapdz-", 8);
    label.addLinkToURL(RawUrl("empty:"), {0, 0});
    label.addLinkToURL(RawUrl("first:"), {0, 1});
    label.addLinkToAddress({{"city", "北京"}}, {0, 2});
    label.addLinkToPhoneNumber("110", {2, 1});
    label.addLinkToDate({QDateTime::fromSecsSinceEpoch(1)}, {3, 1});
    label.addLinkToDate({QDateTime::fromSecsSinceEpoch(2), QTimeZone::utc(), 60}, {4, 1});

    QStringList calls;
    support::showRoot();
    auto *behind = views::add<views::View>(&views::Window::shared(), {0, 100, 300, 200});
    new views::TapRecognizer(behind, [&] { calls << "behind"; });
    label.setParent(behind);
    label.show();
    const auto tapAll = [&] {
        calls.clear();
        for (int column = 0; column < 6; ++column)
            support::tapAt(behind->pos() + cell(column).toPoint());
        return calls.join(' ');
    };
    EXPECT_EQ(tapAll(), "behind");
    auto &delegate = label.delegate;
    delegate.didSelectLinkWithTextCheckingResult = [&](auto &) { calls << "any"; };
    delegate.didSelectLinkWithDate = [&](auto &date) {
        calls << QString::number(date.toSecsSinceEpoch());
    };
    EXPECT_EQ(tapAll(), "any any any 1 2 behind");
    delegate.didSelectLinkWithURL = [&](auto &url) { calls << url.text(); };
    delegate.didSelectLinkWithAddress = [&](auto &address) { calls << address["city"]; };
    delegate.didSelectLinkWithPhoneNumber = [&](auto &number) { calls << number; };
    delegate.didSelectLinkWithDateInTimeZone = [&](auto &, auto &, double duration) {
        calls << QString::number(duration);
    };
    EXPECT_EQ(tapAll(), "first: 北京 110 1 60 behind");
}

TEST_F(WeiboLabel, PlacesShortTextVertically) {
    show("a", 10);
    const int textHeight = label.sizeThatFits({0, 0}).height() - 1;
    const QRectF bounds(5, 10, 100, textHeight + 59);
    EXPECT_EQ(label.textRectForBounds(bounds), bounds);
    const QRect atTop = inkOf(Qt::black);

    label.setAppearance({.verticalAlignment = Vertical::Center});
    EXPECT_EQ(label.textRectForBounds(bounds), QRectF(5, 39, 100, textHeight + 29));
    label.setAppearance({.verticalAlignment = Vertical::Bottom});
    EXPECT_EQ(inkOf(Qt::black), atTop.translated(0, 200 - textHeight));
    EXPECT_EQ(label.characterIndexAtPoint(cell(0) + QPointF(0, 200 - textHeight)), 0);
}

TEST_F(WeiboLabel, MeasuresAsManyLinesAsItMayShow) {
    for (const auto &[lines, columns, rows] : {std::tuple(1, 11, 1), {2, 3, 2}, {0, 3, 3}}) {
        show("abc def ghi", 5, {.numberOfLines = lines});
        const QSize size = label.sizeThatFits({label.width(), 1000});
        EXPECT_NEAR(size.width(), columns * advance, 1) << lines;
        EXPECT_NEAR(size.height(), rows * lineHeight + 1, 1) << lines;
    }
}

TEST_F(WeiboLabel, WithoutAttributedTextItMeasuresThePlainText) {
    label.setText("abc");
    label.setAttributedText(std::nullopt);
    EXPECT_NEAR(label.sizeThatFits({0, 0}).width(), 3 * advance, 2);
}

TEST_F(WeiboLabel, TruncatesWhatDoesNotFit) {
    const struct {
        QString text;
        int lines;
        LineBreakMode mode;
        QString shown;
    } cases[] = {
        {"0123456789", 1, TruncatingTail, "0123…"},
        {"0123456789", 1, TruncatingHead, "…6789"},
        {"0123456789", 1, TruncatingMiddle, "01…89"},
        {"ab\ncd", 1, TruncatingTail, "ab…"},
        {"abc defgh ijk", 2, TruncatingHead, "abc\ndefg…"},
        {"abc def ghi", 2, WordWrapping, "abc\ndef"},
        {"abc def", 2, TruncatingTail, "abc\ndef"},
    };
    for (const auto &[text, lines, mode, shown] : cases) {
        show(shown, 5.2, {.numberOfLines = 0, .lineBreakMode = WordWrapping});
        const QImage expected = picture();
        show(text, 5.2, {.numberOfLines = lines, .lineBreakMode = mode});
        EXPECT_TRUE(picture() == expected) << shown.toStdString();
    }
}

TEST_F(WeiboLabel, StrikesOutARangeInItsColour) {
    AttributedText text("a    b");
    text.addAttributes({.color = Qt::red, .strikeOut = true}, {1, 4});
    show("", 10);
    label.setText(text);
    const QRect strike = inkOf(Qt::red);
    EXPECT_NEAR(strike.left(), advance, 1);
    EXPECT_NEAR(strike.width(), 4 * advance, 1);
    EXPECT_NEAR(strike.top(), lineHeight / 2, 2);

    text.addAttributes({.superscript = 1}, {1, 4});
    label.setText(text);
    EXPECT_LT(inkOf(Qt::red).top(), strike.top());
}

TEST_F(WeiboLabel, HighlightingRecoloursTheTextAndHidesItsShadow) {
    show("H", 5,
         {.highlightedTextColor = Qt::red, .shadowColor = Qt::green, .shadowOffset = {20, 30}});
    const QRect text = inkOf(Qt::black);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE((inkOf(Qt::green).center() - text.center() - QPoint(20, 30)).manhattanLength(), 2);

    label.setHighlighted(true);
    EXPECT_FALSE(inkOf(Qt::red).isEmpty());
    EXPECT_TRUE(inkOf(Qt::black).isEmpty() && inkOf(Qt::green).isEmpty());
}

TEST_F(WeiboLabel, ShrinksToFitAndKeepsItsLinks) {
    show("0123456789", 5.4, {.lineBreakMode = Clipping, .adjustsFontSizeToFitWidth = true});
    label.addLinkToURL(RawUrl("a:b"), {9, 1});
    picture();
    EXPECT_TRUE(label.linkAtPoint(cell(9) / 2));
    EXPECT_EQ(label.attributedText()->attributesAt(0).font->pixelSize(), 20);

    auto appearance = label.appearance();
    appearance.minimumScaleFactor = 0.75;
    label.setAppearance(appearance);
    EXPECT_EQ(label.characterIndexAtPoint(cell(6) * 0.75), 6);
}

TEST_F(WeiboLabel, DetectsOnlyTheKindsAskedFor) {
    const QString text =
        "见https://a.invalid/13800138000?q=1，或www.b.invalid. me@c.invalid "
        "电话+86 138-0013-8000于2016-02-29 08:30或2016年3月1日，不是2015-02-30、12345、3.14159265";
    const auto detected = [&](DataDetectorTypes types) {
        label.setDataDetectorTypes(types);
        label.setText(text);
        QStringList found;
        for (const TextLink &link : label.links()) {
            EXPECT_EQ(label.attributedText()->attributesAt(link.range.location).underline, true);
            if (const auto *url = std::get_if<RawUrl>(&link.target))
                found << url->text();
            else if (const auto *date = std::get_if<TextLink::Date>(&link.target))
                found << date->date.toString("yyyy-MM-dd hh:mm");
            else
                found << text.mid(link.range.location, link.range.length);
        }
        return found.join('|');
    };
    using enum DataDetectorType;
    EXPECT_EQ(detected(Link),
              "https://a.invalid/13800138000?q=1|http://www.b.invalid|mailto:me@c.invalid");
    EXPECT_EQ(detected(PhoneNumber | Address), "+86 138-0013-8000");
    EXPECT_EQ(detected(CalendarEvent), "2016-02-29 08:30|2016-03-01 12:00");
    EXPECT_EQ(label.detectedLinksInString(text, {0, text.indexOf("或2016年")}).size(), 1u);
    EXPECT_EQ(detected({}), "");
    EXPECT_TRUE(label.detectedLinksInString(text, {0, text.size()}).empty());
}

} // namespace
} // namespace weibo
