#include "feedback/screen/feedback_view_controller.h"

#include "feedback/feedback.h"
#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/main_thread.h"
#include "platform/views/alert.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/picture_picker.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace feedback {
namespace {

using views::NavigationBar;

constexpr double kKeyboardGap = 10;
constexpr double kKeyboardSeconds = 0.25;

} // namespace

FeedbackViewController::FeedbackViewController()
    : delegate(&Feedback::sharedInstance()), m_feedback(Feedback::sharedInstance()) {}

void FeedbackViewController::viewDidLoad() {
    view()->setBackgroundColor(Qt::white);
    buildNavigationBar();
    m_feedbackView = new views::View({Qt::white}, view());
    m_tableView = new MessageList(m_feedbackView);
    m_inputToolBar = new ChatToolBar(m_feedbackView);
    m_radialView = new RadialView(m_feedbackView);
    m_radialView->hide();

    m_inputToolBar->rightButton->onTap(this, [this] { sendButtonPressed(); });
    m_inputToolBar->plusButton->onTap(this, [this] { presentPhotoLibrary(); });
    // Queued, because the text view says so in the middle of laying its text out.
    connect(
        m_inputToolBar->inputTextView, &PlaceholderTextView::contentSizeChanged, this,
        [this] {
            const int before = m_inputToolBar->height();
            updateLayout();
            if (m_inputToolBar->height() != before)
                m_tableView->scrollToBottom(false);
        },
        Qt::QueuedConnection);
    connect(m_tableView, &MessageList::dragBegan, this, [this] { views::endEditing(view()); });
    connect(m_tableView, &MessageList::recordDeleted, this,
            [this](const Record &record) { m_feedback.removeReply(record); });
    connect(view(), &views::View::resized, this, &FeedbackViewController::updateLayout);
    followKeyboard();
    updateLayout();
}

void FeedbackViewController::buildNavigationBar() {
    NavigationBar *bar = navigationBar();
    bar->titleLabel()->setTextStyle({.font = views::font(16), .alignment = Qt::AlignHCenter});
    bar->setColors(views::kTintColor, !modalStyle && titleColor.isValid() ? titleColor : Qt::white);
    bar->setTitle("意见反馈");
    if (!bar->leftItem()) {
        bar->setLeftItem(NavigationBar::pictureItem(platform::Picture::named("back.png"), "返回",
                                                    this, [this] { close(); }));
    }
}

void FeedbackViewController::followKeyboard() {
    const QInputMethod *input = QGuiApplication::inputMethod();
    const auto follow = [this, input] {
        const QRectF covered = input->keyboardRectangle() & views::screenBounds();
        keyboardAction(input->isVisible() ? covered.height() : 0);
    };
    connect(input, &QInputMethod::visibleChanged, this, follow);
    connect(input, &QInputMethod::keyboardRectangleChanged, this, follow);
}

void FeedbackViewController::viewWillAppear(bool) {
    // A navigation controller shows the bar itself.
    if (!navigationController()) {
        navigationBar()->setParent(view());
        navigationBar()->show();
    }
    m_feedback.delegate = this;
    refreshData();
    m_inputToolBar->cleanInputText();
    m_inputToolBar->contactInfo = m_feedback.getUserInfo();
    updateContactText();
    views::endEditing(view());
    updateLayout();
    updateTableView();
}

void FeedbackViewController::viewDidAppear(bool) {
    // A picture that was just picked has been stored while the picker left.
    updateTableView();
    views::endEditing(view());
}

void FeedbackViewController::viewWillDisappear(bool) {
    views::endEditing(view());
    if (m_feedback.audioMayBeInUse())
        stopRecordAndPlayback();
    stopFaqIndicator();
}

void FeedbackViewController::close() {
    if (navigationController())
        backToPrevious();
    else
        dismiss(true);
}

void FeedbackViewController::willAnimateRotation(platform::Orientation to, double duration) {
    ViewController::willAnimateRotation(to, duration);
    updateLayoutWithOrientation(to);
}

void FeedbackViewController::updateLayoutWithOrientation(platform::Orientation orientation) {
    if (m_fullScreenView) {
        m_fullScreenView->orientation = orientation;
        m_fullScreenView->resetViewFrame();
    }
    updateLayout();
}

QSize FeedbackViewController::getViewSize() {
    const int top = navigationController() ? 0 : NavigationBar::kHeight;
    return {view()->width(), view()->height() - top};
}

int FeedbackViewController::topViewOffset() const {
    if (platform::doubleValue(platform::systemVersion()) < 7)
        return modalStyle ? 44 : 0;
    return platform::isLandscape(platform::orientation()) ? 32 : 64;
}

void FeedbackViewController::updateLayout() {
    const int top = view()->height() - getViewSize().height();
    const int width = getViewSize().width();
    const int height = getViewSize().height();
    navigationBar()->resize(width, NavigationBar::kHeight);
    m_feedbackView->setGeometry(0, top, width, height);

    const int barBottom = height - qRound(m_keyboardHeight);
    const int barHeight = std::min(m_inputToolBar->preferredHeight(), barBottom - topViewOffset());
    m_inputToolBar->setGeometry(0, barBottom - barHeight, width, barHeight);
    m_tableView->setGeometry(0, 0, width, barBottom - barHeight);
    m_tableView->setContentInset({0, 0, 0, m_keyboardHeight > 0 ? kKeyboardGap : 0});
    views::setCenter(m_radialView, {width / 2.0, height / 2.0});
}

void FeedbackViewController::keyboardAction(double height) {
    m_keyboardAnimation.stop();
    if (height == m_keyboardHeight)
        return;
    m_keyboardAnimation = views::animate(
        this, {.duration = kKeyboardSeconds}, [this, from = m_keyboardHeight, height](double done) {
            m_keyboardHeight = views::interpolate(from, height, done);
            updateLayout();
            if (height > 0)
                m_tableView->scrollToBottom(false);
        });
}

void FeedbackViewController::refreshData() {
    if (delegate)
        delegate->reloadData();
}

void FeedbackViewController::scrollToBottomAnimated(bool animated) {
    if (m_tableView)
        m_tableView->scrollToBottom(animated);
}

void FeedbackViewController::updateTableView() {
    m_tableView->setRecords(m_feedback.topicAndReplies());
    scrollToBottomAnimated(true);
}

FeedbackRecorder &FeedbackViewController::recorder() {
    return m_feedback.getRecorder();
}

QString FeedbackViewController::audioPath() {
    return recorder().filePath();
}

const Records &FeedbackViewController::topicAndReplies() const {
    return m_feedback.topicAndReplies();
}

void FeedbackViewController::sendButtonPressed() {
    if (m_inputToolBar->isEditMode())
        return saveContact();
    if (!m_inputToolBar->textValid())
        return sendData({});
    const QString text = m_inputToolBar->textContent();
    m_inputToolBar->cleanInputText();
    setIsEditMode(false);
    sendData({{kContent, text}});
}

void FeedbackViewController::sendData(const QVariantMap &payload) {
    if (delegate)
        delegate->sendButtonPressed(payload);
    updateTableView();
}

void FeedbackViewController::presentPhotoLibrary() {
    auto picker = std::make_unique<views::PicturePicker>(views::PicturePicker::Options());
    connect(picker.get(), &views::PicturePicker::picked, this,
            [this, picker = picker.get()](const QImage &picture) {
                m_feedback.post(QVariantMap{{kMediaImage, picture}});
                picker->dismiss(true);
            });
    present(std::move(picker), true);
}

void FeedbackViewController::postFinishedWithError(const MaybeError &error) {
    if (error && platform::isUrlError(*error, platform::UrlError::NotConnectedToInternet))
        views::showNotice(localized(error->description()), {}, localized("OK"));
    updateContactColor();
    if (isViewLoaded())
        m_tableView->setRecords(m_feedback.topicAndReplies());
    m_feedback.get();
}

void FeedbackViewController::getFinishedWithError(const MaybeError &) {
    if (isViewLoaded())
        updateTableView();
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

void FeedbackViewController::setBackButton(views::Button *button) {
    button->onTap(this, [this] { backToPrevious(); });
    navigationBar()->setLeftItem(button);
}

void FeedbackViewController::backToPrevious() {
    if (views::NavigationController *navigation = navigationController())
        navigation->pop(true);
}

} // namespace feedback
