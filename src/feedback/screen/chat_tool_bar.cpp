#include "feedback/screen/chat_tool_bar.h"

#include "feedback/model/record.h"
#include "feedback/voice/feedback_opus.h"
#include "feedback/voice/feedback_recorder.h"
#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/storage/user_defaults.h"

#include <QPainter>

namespace feedback {
namespace {

constexpr int kHeight = 44;
constexpr int kEditModeHeight = 82;
constexpr int kTextMargin = 8;
constexpr qsizetype kLongestText = 2000;

bool isBlank(QChar character) {
    return character == '\t' || character.category() == QChar::Separator_Space;
}

} // namespace

ChatToolBar::ChatToolBar(QWidget *parent)
    : View({QColor(248, 248, 248)}, parent),
      rightButton(new views::Button(localized("Send"), this)),
      plusButton(new views::Button(platform::Picture::named("feedback/rudor_add_photo@2x.png"),
                                   localized("Add picture"), this)),
      inputTextView(new PlaceholderTextView(this)) {
    rightButton->setTitleColor(QColor(0, 122, 255));
    rightButton->setTitleColor(QColor(180, 180, 180), views::ControlState::Disabled);
    rightButton->setEnabled(false);
    plusButton->hide();

    inputTextView->setPlaceholder(localized("Feedback"));
    inputTextView->shouldInsertLineBreak = [this] {
        if (m_isEditMode)
            inputTextView->clearFocus();
        return !m_isEditMode;
    };
    connect(inputTextView, &QTextEdit::textChanged, this, [this] {
        textDidUpdate();
        if (m_isEditMode)
            storeContact();
    });
}

QString ChatToolBar::textContent() const {
    const QString text = inputTextView->toPlainText();
    QStringView kept = text;
    while (!kept.isEmpty() && isBlank(kept.front()))
        kept = kept.sliced(1);
    while (!kept.isEmpty() && isBlank(kept.back()))
        kept.chop(1);
    return kept.toString();
}

bool ChatToolBar::textValid() const {
    const qsizetype length = inputTextView->toPlainText().trimmed().size();
    return length >= 1 && length <= kLongestText;
}

void ChatToolBar::cleanInputText() {
    inputTextView->setPlainText({});
}

int ChatToolBar::preferredHeight() const {
    if (m_isEditMode)
        return kEditModeHeight;
    return std::max(kHeight, inputTextView->contentHeight() + 2 * kTextMargin);
}

void ChatToolBar::setIsEditMode(bool isEditMode) {
    m_isEditMode = isEditMode;
    textDidUpdate();
}

void ChatToolBar::segmentedControlValueChangedAction() {
    // The input method learns of the new kind only as the text takes the keyboard again.
    inputTextView->clearFocus();
    inputTextView->setFocus();
}

void ChatToolBar::toggleInputTypeButtonPressed() {
    if (m_isEditMode)
        return;
    setAudioInput(!m_isAudioInput);
    if (!m_isAudioInput)
        return inputTextView->setFocus();
    cleanInputText();
    if (FeedbackOpus::isAudioEnabled() && platform::doubleValue(platform::systemVersion()) >= 7) {
        FeedbackRecorder::requestRecordPermission();
        platform::UserDefaults::standard().set(kAudioAuthRequestedKey, true);
    }
}

void ChatToolBar::reset() {
    isShowingInfo = false;
    setAudioInput(false);
}

void ChatToolBar::setAudioInput(bool isAudioInput) {
    m_isAudioInput = isAudioInput;
    inputTextView->clearFocus();
    inputTextView->setVisible(!isAudioInput);
    if (inputTextField)
        inputTextField->setVisible(isAudioInput);
    textDidUpdate();
}

void ChatToolBar::textDidUpdate() {
    const bool sends = textValid() || (m_isEditMode && !m_isAudioInput);
    rightButton->setVisible(sends);
    plusButton->setVisible(!sends && !m_isAudioInput);
    if (sends)
        rightButton->setEnabled(true);
}

void ChatToolBar::storeContact() {
    const QString kind = kContactKinds.value(segmentedControl ? segmentedControl->checkedId() : 0);
    if (kind.isEmpty())
        return;
    QVariantMap contact = contactInfo.value(kContact).toMap();
    contact.insert(kind, inputTextView->toPlainText());
    contactInfo.insert(kContact, contact);
}

void ChatToolBar::layoutSubviews() {
    rightButton->setGeometry(width() - 71, height() - 42, 60, 40);
    plusButton->setGeometry(width() - 55, height() - 35, 25, 25);
    inputTextView->setGeometry(5, kTextMargin, width() - 74, height() - 2 * kTextMargin);
}

void ChatToolBar::paintEvent(QPaintEvent *event) {
    View::paintEvent(event);
    QPainter(this).fillRect(0, 0, width(), 1, views::kSeparatorColor);
}

void ChatToolBar::resizeEvent(QResizeEvent *event) {
    layoutSubviews();
    View::resizeEvent(event);
}

} // namespace feedback
