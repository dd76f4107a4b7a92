#pragma once

#include "feedback/screen/placeholder_text_view.h"
#include "platform/views/button.h"

#include <QButtonGroup>

namespace feedback {

/// The bar under the chat: the text, and beside it Send or, while there is nothing to send, the
/// button for a picture. Its owner connects the two, and gives it its height.
class ChatToolBar : public views::View {
    Q_OBJECT

public:
    explicit ChatToolBar(QWidget *parent = nullptr);

    /// Without the spaces and tabs at its ends; line breaks stay.
    QString textContent() const;
    /// Whether the text has 1 to 2000 characters, less the white space at its ends.
    bool textValid() const;
    bool checkRightButton() const { return textValid(); }
    void cleanInputText();
    /// Shows Send when there is something to send, and else the button for a picture.
    void textDidUpdate();

    /// The height at which all of the text shows.
    int preferredHeight() const;

    /// In this mode the text is a contact of the user, and goes into `contactInfo`.
    bool isEditMode() const { return m_isEditMode; }
    void setIsEditMode(bool isEditMode);
    /// For a change of `segmentedControl`.
    void segmentedControlValueChangedAction();

    bool isAudioInput() const { return m_isAudioInput; }
    /// Switches between text and voice, except while a contact is edited.
    void toggleInputTypeButtonPressed();
    /// Leaves the voice mode, and the information shown.
    void reset();
    /// An owner may note here that the bar shows information; nothing in the bar reads it.
    bool isShowingInfo = false;

    views::Button *const rightButton;
    views::Button *const plusButton;
    PlaceholderTextView *const inputTextView;
    /// The working copy of the user information.
    QVariantMap contactInfo;

    // For an owner that offers voice and contacts.
    /// Shown in place of the text in the voice mode.
    QPointer<QWidget> inputTextField;
    /// Its checked id is the place in `kContactKinds` of what is edited; without it, the first.
    QPointer<QButtonGroup> segmentedControl;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSubviews();
    void storeContact();
    void setAudioInput(bool isAudioInput);

    bool m_isEditMode = false;
    bool m_isAudioInput = false;
};

} // namespace feedback
