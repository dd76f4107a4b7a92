#include "feedback/screen/feedback_view_controller.h"

#include "feedback/feedback.h"
#include "platform/data/text.h"
#include "platform/log.h"

namespace feedback {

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

} // namespace feedback
