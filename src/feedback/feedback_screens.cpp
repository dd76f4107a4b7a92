#include "feedback/feedback.h"

#include "feedback/model/feedback_data_manager.h"
#include "feedback/screen/feedback_view_controller.h"
#include "feedback/screen/screen_holder.h"
#include "platform/application/lifecycle.h"
#include "platform/client/utilities.h"
#include "platform/data/text.h"
#include "platform/notifications.h"
#include "platform/views/alert.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"

namespace feedback {

using views::ViewController;

FeedbackViewController *Feedback::screen(std::unique_ptr<FeedbackViewController> &slot,
                                         bool modal) {
    if (!slot) {
        slot = std::make_unique<FeedbackViewController>();
        slot->modalStyle = modal;
        slot->titleColor = m_titleColor;
    }
    return slot.get();
}

FeedbackViewController *Feedback::feedbackViewController() {
    return sharedInstance().screen(sharedInstance().m_viewController, false);
}

FeedbackViewController *Feedback::feedbackModalViewController() {
    return sharedInstance().screen(sharedInstance().m_modalViewController, true);
}

ViewController *Feedback::currentFeedbackController() {
    if (!m_currentFeedbackController)
        m_currentFeedbackController = feedbackModalViewController();
    return m_currentFeedbackController;
}

void Feedback::setFeedbackViewController(ViewController *controller, bool shouldPush) {
    m_currentFeedbackController = controller;
    m_shouldPush = shouldPush;
}

void Feedback::setTitleColor(const QColor &color) {
    m_titleColor = color;
    if (platform::doubleValue(platform::systemVersion()) < 7)
        return;
    for (FeedbackViewController *made : {m_viewController.get(), m_modalViewController.get()}) {
        if (made)
            made->titleColor = color;
    }
}

void Feedback::setBackButton(views::Button *button) {
    feedbackViewController()->setBackButton(button);
}

void Feedback::showFeedback(QObject *presenter, const QString &appKey, const QVariantMap &) {
    if (!appKey.isEmpty())
        sharedInstance().m_store.appKey = appKey;
    auto *host = qobject_cast<ViewController *>(presenter);
    if (!host)
        host = views::Window::shared().rootViewController();
    if (host && !ScreenHolder::isShown(feedbackModalViewController()))
        host->present(std::make_unique<ScreenHolder>(feedbackModalViewController()), true);
}

void Feedback::showFeedback() {
    ViewController *visible = currentViewController();
    if (!visible)
        return feedbackLog("error: get current view controller failed");
    ViewController *chat = sharedInstance().currentFeedbackController();
    if (visible->metaObject()->inherits(chat->metaObject()) || ScreenHolder::isShown(chat))
        return sharedInstance().reloadData();

    auto holder = std::make_unique<ScreenHolder>(chat);
    if (sharedInstance().m_shouldPush && visible->navigationController())
        visible->navigationController()->push(std::move(holder), true);
    else
        visible->present(std::move(holder), true);
}

ViewController *Feedback::currentViewController() {
    views::Window &window = views::Window::shared();
    window.show();
    window.activateWindow();
    ViewController *root = window.rootViewController();
    feedbackLog(QString("keywindow: ") + (root ? root->metaObject()->className() : "(null)"));
    return visibleViewController(root);
}

ViewController *Feedback::visibleViewController(ViewController *controller) {
    if (!controller)
        return nullptr;
    if (const auto *navigation = qobject_cast<views::NavigationController *>(controller))
        return visibleViewController(navigation->visibleViewController());
    if (const auto *holder = qobject_cast<ScreenHolder *>(controller); holder && holder->screen())
        return visibleViewController(holder->screen());
    ViewController *presented = controller->presentedViewController();
    return presented ? visibleViewController(presented) : controller;
}

void Feedback::didReceiveRemoteNotification(const QVariantMap &notification) {
    const QVariant mark = notification.value("feedback");
    if (!mark.isValid())
        return;
    if (mark.typeId() != QMetaType::QVariantMap)
        return feedbackLog("type error: " + platform::Utilities::describe(mark));
    if (platform::applicationState() != platform::ApplicationState::Active)
        return showFeedback();

    Feedback &self = sharedInstance();
    self.stopRecordAndPlayback();
    if (self.m_alertView)
        self.m_alertView->dismiss(false);
    self.m_alertView =
        views::Alert::show({.title = localized("new feedback"),
                            .message = textAt(notification.value("aps").toMap(), "alert"),
                            .buttons = {{localized("Close"), {}, views::AlertButton::Style::Cancel},
                                        {localized("View"), [] { showFeedback(); }}}});
}

void Feedback::postFeedbackWebViewDismissNotification() {
    platform::postNotification(kWebViewDismissNotification);
}

} // namespace feedback
