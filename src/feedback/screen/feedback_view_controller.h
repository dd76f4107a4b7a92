#pragma once

#include "feedback/delegates.h"
#include "feedback/screen/chat_tool_bar.h"
#include "feedback/screen/full_screen_photo_view.h"
#include "feedback/screen/message_list.h"
#include "feedback/screen/radial_view.h"
#include "platform/views/spinner.h"
#include "platform/views/view_controller.h"
#include "platform/views/web_view.h"

namespace feedback {

class Feedback;
class FeedbackRecorder;

/// The chat with the developers. It fetches their replies whenever it appears and after each post.
///
/// Its own controls offer text and pictures. The operations for voice, contacts, resending, photos
/// and the FAQ are there for a host that adds controls for them, once the view is loaded.
class FeedbackViewController : public views::ViewController,
                               public FeedbackDataDelegate,
                               public RecorderDelegate {
    Q_OBJECT

public:
    FeedbackViewController();

    // Null until the view is loaded.
    views::View *feedbackView() const { return m_feedbackView; }
    MessageList *tableView() const { return m_tableView; }
    ChatToolBar *inputToolBar() const { return m_inputToolBar; }
    RadialView *radialView() const { return m_radialView; }

    /// Saves the contact that is being edited, or else sends the text or the last recording.
    void sendButtonPressed();
    void presentPhotoLibrary();
    void close();
    /// Makes room for an on-screen keyboard that covers `height` points; 0 when it has left.
    void keyboardAction(double height);

    void getFinishedWithError(const MaybeError &error) override;
    void postFinishedWithError(const MaybeError &error) override;
    void stopRecordAndPlayback() override { stopPlayback(); }
    void willAnimateRotation(platform::Orientation to, double duration) override;
    /// Lays the list and the input bar out for the screen held so, and a full-screen photo too.
    void updateLayoutWithOrientation(platform::Orientation orientation);
    /// The room of the list and the input bar: the view's, less the screen's own navigation bar.
    QSize getViewSize();

    // Hold to talk. `button` shows the state, and may be null.
    void sendButtonLongPressed(views::GestureState state);
    void recordButtonTouchDownAction(views::Button *button);
    void recordButtonDragExitAction(views::Button *button);
    void recordButtonDragEnterAction() { showRecordView(); }
    void recordButtonTouchUpOutside(views::Button *button);
    void recordButtonTouchUpInside(views::Button *button);
    void updateDuration(double seconds) override;
    /// Starts recording, and shows it on `button` and on the overlay.
    void startRecordWithSender(views::Button *button);
    // The overlay: recording, the hint that letting go cancels, too short, the seconds left, gone.
    void showRecordView();
    void showCancelView();
    void showWarningView();
    void showCountInfo(qint64 secondsLeft);
    void hideRecordView();

    /// Plays the row's recording, or stops it if it is playing. `button` is animated meanwhile.
    void playRecordButtonPressed(views::Button *button, int row);
    /// Plays the row's recording from its start, animating `button` meanwhile.
    void startPlaybackWithSender(views::Button *button, int row);
    /// The next picture of the playing button.
    void playRecordButtonAnimationAction();
    void stopPlayback();
    void audioPlayerDidFinishPlaying() override;

    /// Zooms the row's picture out of `thumbnail`.
    void thumbButtonPressed(const QWidget *thumbnail, int row);

    // Editing the contact information. Send saves it, and the left button discards it.
    void handleLongPress(const views::GestureRecognizer &gesture);
    void sectionTapped() { setIsEditMode(true); }
    void setIsEditMode(bool isEditMode);
    void leftButtonPressed();
    void tapViewAction() { views::endEditing(view()); }

    /// The answer to a question whether to send the selected row again: button 1 does.
    void alertViewDidDismiss(int buttonIndex);

    /// Shows `faqView` in place of the chat.
    void touchFaqView();

    /// Takes the button as the bar's left item, which then goes back in the navigation stack.
    void setBackButton(views::Button *button);
    void backToPrevious();

    /// Asks the delegate for the developers' new replies.
    void refreshData();
    void scrollToBottomAnimated(bool animated);
    /// Shows the conversation as it is now, and its end.
    void updateTableView();
    // For a caller whose change may touch the text or the entries: the bar and the list show both
    // as they change, so nothing is left to do here.
    void updateTextField() { updateData(true); }
    void updateData(bool) {}
    FeedbackRecorder &recorder();
    /// Where the recording that is being made goes.
    QString audioPath();
    const Records &topicAndReplies() const;

    /// The shared `Feedback` at first.
    platform::Weak<ChatViewDelegate> delegate;
    /// Set these before the view is loaded. The colour is for a screen that is not modal.
    bool modalStyle = false;
    QColor titleColor;

    // The host's controls, which the operations above keep up to date.
    QPointer<views::Label> infoLabel;
    QPointer<views::WebView> faqView;
    QPointer<views::Button> faqButton;
    QPointer<views::Button> feedbackButton;
    QPointer<QWidget> lineView;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void buildNavigationBar();
    void followKeyboard();
    void updateLayout();
    int topViewOffset() const;
    void sendData(const QVariantMap &payload);

    void saveContact();
    void updateContactText();
    void updateContactColor();
    void stopFaqIndicator();
    void animatePlayButton(views::Button *button);

    Feedback &m_feedback;
    views::View *m_feedbackView = nullptr;
    MessageList *m_tableView = nullptr;
    ChatToolBar *m_inputToolBar = nullptr;
    RadialView *m_radialView = nullptr;
    double m_keyboardHeight = 0;
    views::Animation m_keyboardAnimation;

    QPointer<FullScreenPhotoView> m_fullScreenView;
    QPointer<views::Spinner> m_faqViewIndicator;
    QPointer<views::Button> m_playButton;
    platform::Timer m_playButtonTimer;
    int m_playFrame = 0;
};

} // namespace feedback
