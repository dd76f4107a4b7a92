#include "feedback/screen/radial_view.h"

#include "feedback/messages.h"

namespace feedback {
namespace {

using platform::Picture;

constexpr double kWarningSeconds = 0.8;
const QString kMicrophonePicture = "feedback/rudor_fb_audio_dialog_content";

views::TextStyle whiteText(double size) {
    return {views::font(size), Qt::white, Qt::AlignHCenter};
}

} // namespace

RadialView::RadialView(QWidget *parent)
    : View({QColor(100, 100, 100, 204), 5}, parent),
      infoLabel(new views::Label("00:00", whiteText(15), this)),
      imageView(new views::ImageView(Picture::named(kMicrophonePicture),
                                     views::ContentMode::Stretch, this)),
      countLabel(new views::Label({}, whiteText(40), this)) {
    resize(kSide, kSide);
    layoutSubviews();
}

views::Button *RadialView::buttonWithImageName(const QString &name) {
    auto *button = new views::Button(Picture::named(name), localized(name), this);
    button->setBackdrop({Qt::white, 17});
    return button;
}

void RadialView::showRecordInfo() {
    // The warning about the last recording must not take this one's overlay with it.
    m_dismissal.stop();
    imageView->setPicture(Picture::named(kMicrophonePicture));
    imageView->show();
    countLabel->hide();
    infoLabel->setText(localized("Swipe up to cancel"));
}

void RadialView::showCancelInfo() {
    imageView->setPicture(Picture::named("feedback/rudor_fb_audio_dialog_cancel"));
    infoLabel->setText(localized("Release to cancel"));
}

void RadialView::showCountSecondInfo(qint64 secondsLeft) {
    imageView->hide();
    countLabel->setText(QString::number(secondsLeft));
    countLabel->show();
    infoLabel->setText(localized("限时倒数"));
}

void RadialView::showWarningView() {
    infoLabel->setText(localized("Too short!"));
    m_dismissal.start(kWarningSeconds, [this] { dismiss(); });
}

void RadialView::layoutSubviews() {
    const int middle = width() / 2;
    const std::pair<QWidget *, QRect> frames[] = {{infoLabel, {middle - 100, 110, 200, 30}},
                                                  {imageView, {middle - 32, 30, 64, 64}},
                                                  {countLabel, {middle - 32, 30, 64, 64}},
                                                  {closeButton, {8, 88, 34, 34}},
                                                  {sendButton, {88, 8, 34, 34}},
                                                  {playPauseButton, {88, 88, 34, 34}}};
    for (const auto &[widget, frame] : frames) {
        if (widget)
            widget->setGeometry(frame);
    }
}

void RadialView::resizeEvent(QResizeEvent *event) {
    layoutSubviews();
    View::resizeEvent(event);
}

} // namespace feedback
