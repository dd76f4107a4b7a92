#pragma once

#include "feedback/delegates.h"
#include "feedback/model/record.h"
#include "feedback/voice/feedback_recorder.h"
#include "platform/data/raw_url.h"

#include <QColor>
#include <QPointer>

namespace views {
class Alert;
class Button;
class ViewController;
} // namespace views

namespace feedback {

class FeedbackDataManager;
class FeedbackViewController;

/// Posted by the shared instance after a fetch; `theNewReplies` holds what it brought.
inline const QString kCheckFinishedNotification =
    QStringLiteral("FeedbackCheckFinishedNotification");
inline const QString kWebViewDismissNotification =
    QStringLiteral("FeedbackWebViewDismissNotification");

/// The user's one conversation with the developers. Main thread.
///
/// A result goes to the call's completion or, when it has none, to `delegate`; never to both.
class Feedback : public QObject, public ChatViewDelegate {
public:
    using Completion = std::function<void(const MaybeError &)>;

    /// Making it carries the data of older versions forward.
    static Feedback &sharedInstance();

    static void setLogEnabled(bool enabled) { feedback::setLogEnabled(enabled); }
    static bool feedbackLogEnabled() { return feedback::feedbackLogEnabled(); }
    static QString messageType() { return QStringLiteral("rudor_feedback"); }
    /// Nothing without an app key.
    static std::optional<platform::RawUrl> FAQWebUrl();

    // The app key. Until it is set every request fails.

    /// `setAppKey`, and a fetch with notification.
    static void setAppkey(const QString &key);
    /// Takes the key, even an empty one, and fetches with notification.
    static void checkWithAppkey(const QString &key);
    /// Also asks for a user id, and stops the sound whenever the application resigns from now on.
    void setAppKey(const QString &key);
    /// A null delegate leaves the present one.
    void setAppkey(const QString &key, platform::Weak<FeedbackDataDelegate> newDelegate);

    // The screens. Each is made once and kept; a `ScreenHolder` puts one on the window.

    /// Presents the chat on `presenter` if that is a view controller, and else on the window's
    /// root. A key that is not empty becomes the app key.
    /// The dictionary is not used.
    static void showFeedback(QObject *presenter, const QString &appKey,
                             const QVariantMap &dictionary = {});
    /// Shows `currentFeedbackController` over whatever is visible, or refreshes it if it is that.
    static void showFeedback();
    static FeedbackViewController *feedbackViewController();
    static FeedbackViewController *feedbackModalViewController();
    /// The two screens of the shared instance: for pushing, and for presenting.
    FeedbackViewController *viewController() { return screen(m_viewController, false); }
    FeedbackViewController *modalViewController() { return screen(m_modalViewController, true); }
    /// Brings the window forward, and answers the screen that it shows.
    static views::ViewController *currentViewController();
    static views::ViewController *visibleViewController(views::ViewController *controller);

    /// The modal screen, unless the host has named another, which it goes on owning.
    views::ViewController *currentFeedbackController();
    void setFeedbackViewController(views::ViewController *controller, bool shouldPush);
    void setTitleColor(const QColor &color);
    /// Gives the button to the screen that is not modal.
    void setBackButton(views::Button *button);

    /// For a notification with a "feedback" dictionary: offers the chat in an alert while the
    /// application is active, and opens it otherwise.
    static void didReceiveRemoteNotification(const QVariantMap &notification);
    static void postFeedbackWebViewDismissNotification();

    // The conversation.

    const Records &topicAndReplies() const;
    const Records &theNewReplies() const;
    /// Both save.
    void setTopicAndReplies(Records records);
    void setTheNewReplies(Records records);
    /// Removes the message from this device only.
    void removeReply(const Record &record);

    /// Fetches the developers' replies, and announces that if the switch is on, as it is at first.
    void get(Completion done);
    /// Both set the switch, for later fetches too, and fetch; `get` turns it off.
    void get() { getFeedbackRepliesWithNotification(false); }
    void getFeedbackRepliesWithNotification(bool notifies);
    void reloadData() override { get({}); }

    /// Saves a message and then sends it. The payload has a "content", a "media_image" or a
    /// "pic_id", or is a stored record to be sent again. A finished recording goes with it.
    void post(const std::optional<QVariantMap> &payload, Completion done = {});
    void sendButtonPressed(const QVariantMap &payload) override { post(payload); }

    /// Null when there is no such picture.
    QImage imageByID(const QString &name) const;
    QImage thumbImageByID(const QString &name) const;

    // The user. Every setter saves.

    /// The installation's identifier, made on first use.
    QString uuid();
    /// With four empty contacts until some are stored.
    QVariantMap getUserInfo() const;
    /// Stores the information and sends it to the service.
    void updateUserInfo(const std::optional<QVariantMap> &information, Completion done);
    void updateUserInfo(const QVariantMap &information) override;
    void setUserInformation(const QVariantMap &information);
    /// Goes with every message that has no "remark" of its own.
    void setRemarkInfo(const QVariantMap &remark);
    void setUid(const QString &uid);
    void setFeedbackId(const QString &feedbackId);

    // Voice.

    bool audioEnabled() const;
    /// Whether voice is on and the microphone has been asked for.
    bool audioMayBeInUse() const;
    FeedbackRecorder &recorder() { return m_recorder; }
    FeedbackRecorder &getRecorder() { return m_recorder; }
    void stopRecordAndPlayback();
    /// Stops the sound, if voice may be in use, as the application resigns.
    void appWillResignActive();
    /// Stops that recording instead if it is the one that is playing.
    void playRecordWithReplyId(const QString &replyId);

    // Keyword tags.

    /// Builds the table from keyword to tag out of `tagsMapping`, the first time only.
    void makeTagsMap();
    QStringList tagsValues() const;
    /// The tags of the pattern's matches, each once. The pattern ignores case.
    QStringList extractTags(const QString &text, const QString &pattern) const;

    platform::Weak<FeedbackDataDelegate> delegate;
    /// Each tag's keywords.
    QMap<QString, QStringList> tagsMapping;

private:
    Feedback();
    ~Feedback() override;

    FeedbackViewController *screen(std::unique_ptr<FeedbackViewController> &slot, bool modal);
    void takeAppKey(const QString &key);
    void postPicture(const QVariant &image, const Completion &done);
    Record compose(const QVariantMap &payload);
    void reportPost(const Completion &done, const MaybeError &error);
    void refuse(const Completion &done, qint64 code, const QString &text);

    FeedbackDataManager &m_store;
    FeedbackRecorder m_recorder;
    bool m_notifies = true;
    std::optional<QMap<QString, QString>> m_tagsMap;

    std::unique_ptr<FeedbackViewController> m_viewController;
    std::unique_ptr<FeedbackViewController> m_modalViewController;
    QPointer<views::ViewController> m_currentFeedbackController;
    bool m_shouldPush = false;
    QColor m_titleColor;
    QPointer<views::Alert> m_alertView;
};

} // namespace feedback
