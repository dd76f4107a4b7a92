// The operations of the chat screen that none of its own controls start.

#include "feedback/screen/feedback_view_controller.h"

#include "feedback/feedback.h"
#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/views/alert.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/navigation_controller.h"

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
    FeedbackRecorder &recorder = m_feedback.recorder();
    recorder.delegate = this;
    if (platform::doubleValue(platform::systemVersion()) >= 7 &&
        !FeedbackRecorder::requestRecordPermission()) {
        views::showNotice(
            localized("Permission denied"),
            localized("Setting Permission for recording in Settings -> Privacy -> Microphone"),
            localized("OK"));
        return;
    }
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

void FeedbackViewController::recordButtonDragExitAction(Button *button) {
    m_radialView->showCancelInfo();
    if (button)
        button->setTitle(localized("Hold to speak"));
}

void FeedbackViewController::recordButtonTouchUpOutside(Button *button) {
    showHeld(button, false);
    m_feedback.recorder().cancelRecording();
    m_radialView->dismiss();
}

void FeedbackViewController::recordButtonTouchUpInside(Button *button) {
    FeedbackRecorder &recorder = m_feedback.recorder();
    showHeld(button, false);
    if (!recorder.isRecording())
        return;
    recorder.stopRecording();
    if (!recorder.audioData)
        return m_radialView->showWarningView();
    m_radialView->dismiss();
    sendButtonPressed();
}

void FeedbackViewController::updateDuration(double seconds) {
    const double remaining = kLongestRecording - seconds;
    if (remaining >= 0 && remaining <= kCountdownSeconds)
        m_radialView->showCountSecondInfo(qint64(remaining));
}

void FeedbackViewController::playRecordButtonPressed(Button *button, int row) {
    FeedbackRecorder &recorder = m_feedback.recorder();
    audioPlayerDidFinishPlaying();
    recorder.delegate = this;
    m_feedback.playRecordWithReplyId(textAt(m_tableView->records().value(row), kReplyId));
    if (!recorder.isPlaying())
        return;
    m_playButton = button;
    const auto showNextFrame = [this, frame = std::make_shared<int>(0)] {
        *frame = *frame % kPlayFrames + 1;
        if (m_playButton)
            m_playButton->setPicture(Picture::named(kPlayPicture + '0' + QString::number(*frame)));
    };
    m_playButtonTimer.startRepeating(kPlayFrameSeconds, showNextFrame);
    showNextFrame();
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

void FeedbackViewController::thumbButtonPressed(const QWidget *thumbnail, int row) {
    views::endEditing(view());
    const QImage image = m_feedback.imageByID(textAt(m_tableView->records().value(row), kPicId));
    if (image.isNull())
        return;
    m_fullScreenView = new FullScreenPhotoView;
    m_fullScreenView->orientation = platform::orientation();
    m_fullScreenView->addImage(
        image, QRect(thumbnail->mapTo(thumbnail->window(), QPoint()), thumbnail->size()));
}

void FeedbackViewController::handleLongPress(const views::GestureRecognizer &gesture) {
    if (!m_tableView->rowAt(gesture.location(m_tableView->content()).y()))
        platform::log("long press on table view but not on a row");
    else if (gesture.state() == views::GestureState::Began)
        setIsEditMode(true);
}

void FeedbackViewController::setIsEditMode(bool isEditMode) {
    m_inputToolBar->setIsEditMode(isEditMode);
    updateLayout();
    if (isEditMode)
        m_inputToolBar->inputTextView->setFocus();
    else
        views::endEditing(m_inputToolBar);
}

void FeedbackViewController::saveContact() {
    setIsEditMode(false);
    updateContactText();
    m_inputToolBar->cleanInputText();
    if (delegate)
        delegate->updateUserInfo(m_inputToolBar->contactInfo);
}

void FeedbackViewController::leftButtonPressed() {
    if (!m_inputToolBar->isEditMode())
        return;
    setIsEditMode(false);
    m_inputToolBar->cleanInputText();
    m_inputToolBar->contactInfo = m_feedback.getUserInfo();
}

void FeedbackViewController::updateContactText() {
    if (!infoLabel)
        return;
    const QVariantMap contact = m_inputToolBar->contactInfo.value(kContact).toMap();
    const QStringList pieces = localized("QQ: %@ Phone: %@ \nEmail: %@ Other: %@").split("%@");
    QString text;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        text += pieces[i] + textAt(contact, kContactKinds.value(i));
    infoLabel->setText(text);
}

void FeedbackViewController::updateContactColor() {
    const bool failed = platform::boolOf(m_feedback.getUserInfo().value(kIsFailed));
    if (infoLabel)
        infoLabel->setTextColor(failed ? Qt::red : Qt::black);
}

void FeedbackViewController::alertViewDidDismiss(int buttonIndex) {
    if (const auto selected = m_tableView->selectedRow(); selected && buttonIndex == 1)
        sendData(m_tableView->records().value(selected->row));
}

void FeedbackViewController::touchFaqView() {
    if (!faqView)
        return;
    if (faqButton)
        faqButton->setSelected(true);
    if (feedbackButton)
        feedbackButton->setSelected(false);
    if (lineView)
        lineView->move(m_feedbackView->width() / 2, lineView->y());
    views::endEditing(view());
    m_feedbackView->hide();
    faqView->show();

    const auto url = Feedback::FAQWebUrl();
    if (!url)
        return;
    faqView->didFinishLoad = platform::guarded(this, [this] { stopFaqIndicator(); });
    faqView->didFailLoad = platform::guarded(this, [this](const auto &) { stopFaqIndicator(); });
    faqView->load({.url = url->text()});
    if (!m_faqViewIndicator)
        m_faqViewIndicator = new views::Spinner(views::Spinner::Style::Gray, faqView);
    views::setCenter(m_faqViewIndicator, QRectF(faqView->rect()).center());
    m_faqViewIndicator->startAnimating();
}

void FeedbackViewController::stopFaqIndicator() {
    if (m_faqViewIndicator)
        m_faqViewIndicator->stopAnimating();
}

void FeedbackViewController::setBackButton(Button *button) {
    button->onTap(this, [this] { backToPrevious(); });
    navigationBar()->setLeftItem(button);
}

void FeedbackViewController::backToPrevious() {
    if (views::NavigationController *navigation = navigationController())
        navigation->pop(true);
}

} // namespace feedback
