#include "feedback/screen/feedback_view_controller.h"

#include "feedback/feedback.h"
#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/views/alert.h"

namespace feedback {
namespace {

using platform::Picture;
using views::Button;

constexpr double kLongestRecording = 60;
constexpr double kCountdownSeconds = 10;
constexpr double kPlayFrameSeconds = 0.3333;
constexpr int kPlayFrames = 3;
const QString kPlayPicture = "feedback/rudor_fb_audio_play_";

void showHeld(Button *button, bool held) {
    if (!button)
        return;
    button->setTitle(localized(held ? "Release to stop" : "Hold to speak"));
    button->setBackdrop({held ? QColor(219, 219, 219) : QColor(Qt::transparent)});
}

} // namespace

void FeedbackViewController::sendButtonLongPressed(views::GestureState state) {
    if (state == views::GestureState::Began)
        recordButtonTouchDownAction(nullptr);
    else if (state == views::GestureState::Ended)
        recordButtonTouchUpInside(nullptr);
}

void FeedbackViewController::recordButtonTouchDownAction(Button *button) {
    if (platform::doubleValue(platform::systemVersion()) >= 7 &&
        !FeedbackRecorder::requestRecordPermission()) {
        views::showNotice(
            localized("Permission denied"),
            localized("Setting Permission for recording in Settings -> Privacy -> Microphone"),
            localized("OK"));
        return;
    }
    startRecordWithSender(button);
}

void FeedbackViewController::startRecordWithSender(Button *button) {
    FeedbackRecorder &recorder = m_feedback.recorder();
    recorder.delegate = this;
    stopPlayback();
    recorder.startRecording();
    if (!recorder.isRecording())
        return;
    showHeld(button, true);
    showRecordView();
}

void FeedbackViewController::showRecordView() {
    m_radialView->showRecordInfo();
    m_radialView->show();
}

void FeedbackViewController::showCancelView() {
    m_radialView->showCancelInfo();
}

void FeedbackViewController::showWarningView() {
    m_radialView->showWarningView();
}

void FeedbackViewController::showCountInfo(qint64 secondsLeft) {
    m_radialView->showCountSecondInfo(secondsLeft);
}

void FeedbackViewController::hideRecordView() {
    m_radialView->dismiss();
}

void FeedbackViewController::recordButtonDragExitAction(Button *button) {
    showCancelView();
    if (button)
        button->setTitle(localized("Hold to speak"));
}

void FeedbackViewController::recordButtonTouchUpOutside(Button *button) {
    showHeld(button, false);
    m_feedback.recorder().cancelRecording();
    hideRecordView();
}

void FeedbackViewController::recordButtonTouchUpInside(Button *button) {
    FeedbackRecorder &recorder = m_feedback.recorder();
    showHeld(button, false);
    if (!recorder.isRecording())
        return;
    recorder.stopRecording();
    if (!recorder.audioData)
        return showWarningView();
    hideRecordView();
    sendButtonPressed();
}

void FeedbackViewController::updateDuration(double seconds) {
    const double remaining = kLongestRecording - seconds;
    if (remaining >= 0 && remaining <= kCountdownSeconds)
        showCountInfo(qint64(remaining));
}

void FeedbackViewController::playRecordButtonPressed(Button *button, int row) {
    const FeedbackRecorder &recorder = m_feedback.recorder();
    if (recorder.isPlaying()) {
        const bool playsThisRow =
            recorder.currentReplyId() == textAt(m_tableView->records().value(row), kReplyId);
        stopPlayback();
        if (playsThisRow)
            return;
    }
    startPlaybackWithSender(button, row);
}

void FeedbackViewController::startPlaybackWithSender(Button *button, int row) {
    FeedbackRecorder &recorder = m_feedback.recorder();
    audioPlayerDidFinishPlaying();
    recorder.delegate = this;
    recorder.startPlaybackWithReplyId(textAt(m_tableView->records().value(row), kReplyId));
    animatePlayButton(button);
}

void FeedbackViewController::animatePlayButton(Button *button) {
    if (!m_feedback.recorder().isPlaying())
        return;
    m_playButton = button;
    m_playFrame = 0;
    m_playButtonTimer.startRepeating(kPlayFrameSeconds,
                                     [this] { playRecordButtonAnimationAction(); });
    playRecordButtonAnimationAction();
}

void FeedbackViewController::playRecordButtonAnimationAction() {
    m_playFrame = m_playFrame % kPlayFrames + 1;
    if (m_playButton)
        m_playButton->setPicture(Picture::named(kPlayPicture + '0' + QString::number(m_playFrame)));
}

void FeedbackViewController::stopPlayback() {
    m_feedback.recorder().stopPlayback();
    audioPlayerDidFinishPlaying();
}

void FeedbackViewController::audioPlayerDidFinishPlaying() {
    m_playButtonTimer.stop();
    if (m_playButton)
        m_playButton->setPicture(Picture::named(kPlayPicture + "default"));
    m_playButton = nullptr;
}

} // namespace feedback
