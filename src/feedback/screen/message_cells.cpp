#include "feedback/screen/message_cells.h"

#include "feedback/messages.h"
#include "feedback/model/media_files.h"
#include "platform/clock.h"
#include "platform/data/text.h"

#include <QPainter>
#include <qdrawutil.h>

namespace feedback {
namespace {

using platform::Picture;
using views::Label;
using views::setFrame;
using views::TextStyle;

constexpr double kBubbleTextWidth = 215;

// A text row's text starts this far down and leaves this much under its last line, where a
// failed message's mark stands.
constexpr double kTextTop = 9;
constexpr double kTextBottom = 19;
constexpr double kTextLeft = 30;
constexpr double kTextRight = 5;
/// Between the end of a line that is cut short and the time.
constexpr double kTimeGap = 6;

const TextStyle &messageStyle() {
    static const auto *style = new TextStyle{
        .font = views::font(16), .alignment = Qt::AlignLeft | Qt::AlignTop, .lines = 0};
    return *style;
}

const TextStyle &timeStyle() {
    static const auto *style =
        new TextStyle{views::font(12), QColor(155, 155, 155), Qt::AlignRight};
    return *style;
}

double lineHeight(const TextStyle &style) {
    return views::textSize("0", style).height();
}

/// Where a text row's parts go in a row of `w` by `h`. The text stands at the top of its frame,
/// so that where its lines fall depends on nothing but the row's size, and those lines that would
/// cross the time's line, in the middle of its frame, end short of it.
struct RowFrames {
    QRectF text;
    QRectF time;
    /// In the text's coordinates.
    QRectF keepClear;
};

RowFrames rowFrames(double w, double h) {
    RowFrames frames;
    frames.text = {kTextLeft, kTextTop, w - kTextLeft - kTextRight,
                   std::max(0.0, h - kTextTop - kTextBottom)};
    frames.time = {0.8 * w, 0.6 * h, 0.18 * w, 0.3 * h};
    const double line = lineHeight(timeStyle());
    frames.keepClear =
        QRectF(frames.time.left() - kTimeGap, frames.time.center().y() - line / 2, w, line)
            .translated(-frames.text.topLeft());
    return frames;
}

/// The height of `text` laid out in the text frame of a row of `w` by `h`.
double textHeight(const QString &text, double w, double h) {
    const RowFrames frames = rowFrames(w, h);
    return views::textSize(text, messageStyle(), {frames.text.width(), 1e6}, frames.keepClear)
        .height();
}

QString timeOf(const Record &record) {
    return humanableInfoFromDate(
        QDateTime::fromMSecsSinceEpoch(platform::integerOf(record.value(kCreatedAt))));
}

/// Stretches only the middle of its picture, so that the corners keep their shape.
class Bubble : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        constexpr QMargins kCaps(20, 20, 20, 20);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Given explicitly, the caps in the picture are counted in its pixels.
        qDrawBorderPixmap(&painter, rect(), kCaps, m_pixmap, m_pixmap.rect(),
                          kCaps * m_pixmap.devicePixelRatio());
    }

private:
    QPixmap m_pixmap = QPixmap::fromImage(Picture::named("feedback/bubble_min.png").toImage());
};

} // namespace

QString humanableInfoFromDate(const QDateTime &date) {
    const qint64 minutes = date.msecsTo(platform::currentDateTime()) / 60'000;
    const qint64 hours = minutes / 60;
    if (minutes < 1)
        return localized("Just now");
    if (hours < 1)
        return localized("%d minutes ago").replace("%d", QString::number(minutes));
    switch (hours / 24) {
    case 0:
        return localized("%d hours ago").replace("%d", QString::number(hours));
    case 1:
        return localized("Yesterday");
    case 2:
        return localized("The day before yesterday");
    default:
        return date.toLocalTime().toString("MM-dd");
    }
}

PostTableViewCell::PostTableViewCell()
    : lineView(new views::View({QColor(216, 216, 216)}, contentView())),
      timeLabel(new Label({}, timeStyle(), contentView())),
      topLabel(new Label({}, messageStyle(), contentView())),
      iconImageView(new views::ImageView({}, views::ContentMode::Stretch, contentView())),
      thumbImageView(new views::ImageView({}, views::ContentMode::AspectFill, contentView())),
      failureLabel(new Label(localized("Not sent"), {views::font(12), views::kDestructiveColor},
                             contentView())) {
    iconImageView->setBackgroundColor(Qt::red);
    thumbImageView->setBackdrop({.cornerRadius = 4});
    thumbImageView->setAccessibleName(localized("Picture"));
}

double PostTableViewCell::heightFor(const Record &record, double listWidth) {
    const QString text = textAt(record, kContent);
    if (text.isEmpty())
        return record.contains(kPicId) ? 77 : 60;
    // The time moves down as the row grows, and the lines that it crosses end short of it, which
    // may add a line. Which lines it crosses changes only where the top or the bottom of its line
    // meets the edge of one of the text's lines, so the least height at which the text fits is one
    // of those, or one at which the text fills the row. The time crosses two lines at most, and
    // each of them adds one line at most.
    const double line = lineHeight(messageStyle());
    const double timeLine = lineHeight(timeStyle());
    const double whole =
        views::textSize(text, messageStyle(), rowFrames(listWidth, 0).text.width()).height();
    // The time's line has its middle at this part of the row's height.
    const double middle = rowFrames(listWidth, 1).time.center().y();
    const double least = kTextTop + whole + kTextBottom;
    const double most = least + 2 * line;
    QList<double> heights{least, least + line, most};
    for (double edge = 0; edge <= whole + 2 * line; edge += line) {
        for (const double side : {-timeLine / 2, timeLine / 2}) {
            const double height = std::ceil((kTextTop + edge - side) / middle);
            if (height > least && height < most)
                heights << height;
        }
    }
    std::sort(heights.begin(), heights.end());
    for (const double height : heights) {
        if (kTextTop + textHeight(text, listWidth, height) + kTextBottom <= height)
            return height;
    }
    return most;
}

void PostTableViewCell::configCell(const Record &record) {
    // Each picture is named after the side that reads the message.
    const bool isOwn = textAt(record, kType) == kUserReply;
    iconImageView->setPicture(Picture::named(isOwn ? "feedback/dev.png" : "feedback/user.png"));

    const bool isVoice = record.contains(kAudio);
    if (durationLabel)
        durationLabel->setVisible(isVoice);
    const QImage thumb = isVoice ? QImage() : thumbImageWithName(textAt(record, kPicId));
    thumbImageView->setPicture(thumb);
    thumbImageView->setVisible(!thumb.isNull());
    topLabel->setText(thumb.isNull() ? textAt(record, kContent) : QString());
    setAccessibleName(thumb.isNull() ? topLabel->text() : thumbImageView->accessibleName());

    timeLabel->setText(timeOf(record));
    failureLabel->setVisible(platform::boolOf(record.value(kIsFailed)));
    layoutSubviews();
}

void PostTableViewCell::setDuration(double seconds) {
    if (durationLabel)
        durationLabel->setText(QString::number(qint64(seconds)) + '"');
}

void PostTableViewCell::layoutSubviews() {
    const double w = width();
    const double h = height();
    setFrame(iconImageView, {5, 10, 20, 20});
    setFrame(lineView, {0, h - 1, w, 1});
    const RowFrames frames = rowFrames(w, h);
    setFrame(topLabel, frames.text);
    topLabel->setKeepClear(frames.keepClear);
    setFrame(timeLabel, frames.time);
    const QSizeF room(w / 2, std::min(50.0, h - 20));
    const QRectF thumb({30, 10}, thumbImageView->picture().size().boundedTo(room));
    setFrame(thumbImageView, thumb);

    // The message's text is centred in its frame and the time stands beside its last line, so the
    // only room that no text reaches is the strip under the text, on the message's left. A photo
    // reaches down into that strip, so its mark stands beside the photo's foot instead.
    constexpr double kMarkHeight = 17;
    const QPointF mark = thumb.isEmpty() ? QPointF(30, h - kMarkHeight - 2)
                                         : QPointF(thumb.right() + 8, thumb.bottom() - kMarkHeight);
    setFrame(failureLabel, {mark, QSizeF(std::min(100.0, 0.8 * w - 10 - mark.x()), kMarkHeight)});
}

ChatTableViewCell::ChatTableViewCell()
    : messageLabel(new Label({}, {.font = views::font(30), .lines = 0}, this)),
      timestampLabel(new Label({}, {.font = views::font(10)}, this)) {
    showsSelection = false;
    setMessageBackgroundView(new Bubble);
}

void ChatTableViewCell::configCell(const Record &record) {
    messageLabel->setText(textAt(record, kContent));
    setAccessibleName(messageLabel->text());
    timestampLabel->setText(timeOf(record));
    layoutSubviews();
}

void ChatTableViewCell::setIsRightAlign(bool isRightAlign) {
    m_isRightAlign = isRightAlign;
    layoutSubviews();
}

void ChatTableViewCell::setMessageBackgroundView(QWidget *view) {
    if (view != m_bubble)
        delete m_bubble;
    m_bubble = view;
    if (!view)
        return;
    view->setParent(this);
    view->stackUnder(messageLabel);
    view->show();
    layoutSubviews();
}

void ChatTableViewCell::layoutSubviews() {
    const QSizeF text = messageLabel->sizeThatFits(kBubbleTextWidth);
    const double w = text.width();
    const double h = text.height();
    const double x = m_isRightAlign ? width() - w - 25 : 20;
    setFrame(messageLabel, {x, 20, kBubbleTextWidth, h + 6});
    setFrame(timestampLabel,
             m_isRightAlign ? QRectF(x - 80, 20, 70, 20) : QRectF(w + 30, h + 8, 70, 20));
    if (m_bubble) {
        setFrame(m_bubble, m_isRightAlign ? QRectF(x - 8, 16, w + 20, h + 30)
                                          : QRectF(5, 16, w + 25, h + 15));
    }
}

} // namespace feedback
