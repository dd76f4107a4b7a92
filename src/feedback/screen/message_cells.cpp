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

const TextStyle &messageStyle() {
    static const auto *style = new TextStyle{.font = views::font(16), .lines = 0};
    return *style;
}

/// Where the time's line lies over the message, in the message's coordinates, for a row of `w` by
/// `h`: the time's frame is the right fifth of the row from 0.6 h, its one line in the middle of
/// that.
QRectF timeArea(double w, double h) {
    constexpr double kMessageLeft = 30;
    constexpr double kGap = 6;
    const double line = views::textSize("0", {views::font(12)}).height();
    return {0.8 * w - kMessageLeft - kGap, 0.75 * h - line / 2, w, line};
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
      timeLabel(
          new Label({}, {views::font(12), QColor(155, 155, 155), Qt::AlignRight}, contentView())),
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
    const double least = views::textSize(text, messageStyle(), listWidth - 40).height() + 28;
    // A line that runs under the time breaks before it, and the row grows to hold the line that
    // this may add. A taller row moves the time down, often past that line, so the row takes the
    // least height at which the text stays clear of the time. The time crosses two lines at most,
    // and each of them adds one line at most.
    const auto holds = [&](double height) {
        const QSizeF laid = views::textSize(text, messageStyle(), {listWidth - 35, height - 10},
                                            timeArea(listWidth, height));
        return laid.height() + 28 <= height;
    };
    const double most = least + 2 * views::textSize("0", messageStyle()).height();
    double height = least;
    while (height < most && !holds(height))
        ++height;
    return height;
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
    setFrame(topLabel, {30, 0, w - 35, h - 10});
    topLabel->setKeepClear(timeArea(w, h));
    setFrame(timeLabel, {0.8 * w, 0.6 * h, 0.18 * w, 0.3 * h});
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
