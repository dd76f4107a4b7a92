#include "weibo/controls/progress_hud.h"

#include "platform/views/window.h"
#include "weibo/controls/geometry.h"
#include "weibo/util/images.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace weibo {
namespace {

constexpr int kTextMargin = 10;

double fadeDuration(bool animated) {
    return animated ? 0.4 : 0;
}

QWidget *makeMessageWindow() {
    auto *overlay = new views::Overlay(views::WindowLevel::Alert);
    views::setInteractive(overlay, false);
    return overlay;
}

} // namespace

WBProgressHUDView::WBProgressHUDView(QWidget *parent)
    : QWidget(parent),
      textLabel(new views::Label({}, {views::font(14), Qt::white, Qt::AlignHCenter, 0}, this)) {
    resize(defaultSize());
    setUseLargeProgressIndicator(false);
}

void WBProgressHUDView::setUseLargeProgressIndicator(bool large) {
    using Style = views::Spinner::Style;
    m_large = large;
    delete std::exchange(m_indicator,
                         new views::Spinner(large ? Style::WhiteLarge : Style::White, this));
    m_indicator->resize(m_indicator->sizeHint());
    arrange();
}

int WBProgressHUDView::textHeight(int width) const {
    return int(std::ceil(textLabel->sizeThatFits(width - 2 * kTextMargin).height()));
}

QSize WBProgressHUDView::sizeHint() const {
    constexpr int kDefaultTextHeight = 18;
    const int extra = textHeight(defaultSize().width()) - kDefaultTextHeight;
    return defaultSize() + QSize(0, needsActivityIndicator ? extra : extra - 40);
}

void WBProgressHUDView::arrange() {
    if (backgroundImageView->picture().size().toSize() != size()) {
        backgroundImageView->setGeometry(rect());
        backgroundImageView->setPicture(
            stretchableImageByCenter(bundlePicture("progresshud_background")).stretchedTo(size()));
    }
    const bool showsImage = !imageView->picture().isNull();
    const bool showsIndicator = needsActivityIndicator && !showsImage;
    const QPointF center(width() / 2.0, 42);
    imageView->setVisible(showsImage);
    imageView->resize(40, 40);
    views::setCenter(imageView, center);
    views::setCenter(m_indicator, center);
    if (showsIndicator)
        m_indicator->startAnimating();
    else
        m_indicator->stopAnimating();

    const int text = textHeight(width());
    const int top = showsImage || showsIndicator ? height() - text - 22 : (height() - text) / 2;
    textLabel->setGeometry(kTextMargin, top, width() - 2 * kTextMargin, text);
}

WBProgressHUD::WBProgressHUD(QWidget *target, ViewClass viewClass)
    : QWidget(target), m_box(viewClass(this)) {
    QWidget::hide();
    views::setAlpha(this, 0);
    views::setInteractive(this, false);
    if (target)
        views::fillParent(this);
    arrange();
}

WBProgressHUD::ViewClass WBProgressHUD::viewClass() {
    return [](QWidget *hud) { return new WBProgressHUDView(hud); };
}

WBProgressHUD *WBProgressHUD::showHUDAddedTo(QWidget *view, bool animated) {
    auto *hud = new WBProgressHUD(view);
    hud->m_isTemporary = true;
    hud->show(animated);
    return hud;
}

WBProgressHUD *WBProgressHUD::showMessage(QWidget *view, const QString &text,
                                          const platform::Picture &image, double duration) {
    WBProgressHUD *hud = showHUDAddedTo(view, true);
    hud->m_ownsTarget = view != &views::Window::shared();
    hud->setText(text);
    hud->setImage(image);
    hud->setNeedsActivityIndicator(!image.isNull());
    hud->hide(true, duration);
    return hud;
}

WBProgressHUD *WBProgressHUD::showSuccessWithText(const QString &text, double duration) {
    return showMessage(&views::Window::shared(), text, bundlePicture("alert_success_icon"),
                       duration);
}

WBProgressHUD *WBProgressHUD::showErrorWithText(const QString &text, double duration) {
    return showMessage(makeMessageWindow(), text, bundlePicture("alert_error_icon"), duration);
}

WBProgressHUD *WBProgressHUD::showTipWithText(const QString &text, double duration) {
    return showMessage(makeMessageWindow(), text, {}, duration);
}

bool WBProgressHUD::hideHUDForView(QWidget *view, bool animated) {
    auto huds = view->findChildren<WBProgressHUD *>(Qt::FindDirectChildrenOnly);
    huds.removeIf([](const QWidget *hud) { return hud->isHidden(); });
    if (!huds.isEmpty())
        huds.last()->hide(animated);
    return !huds.isEmpty();
}

void WBProgressHUD::show(bool animated) {
    m_viewHidden = false;
    m_fade.stop();
    if (!targetView())
        return;
    views::setAlpha(m_box, 1);
    arrange();
    raise();
    QWidget::show();
    QCoreApplication::instance()->installEventFilter(this);
    views::fade(this, 1, {.duration = fadeDuration(animated)});
}

void WBProgressHUD::hide(bool animated, double afterDelay) {
    if (std::exchange(m_viewHidden, true))
        return;
    m_fade = views::fade(m_box, 0, {.duration = fadeDuration(animated), .delay = afterDelay},
                         [this](bool finished) {
                             if (finished)
                                 hudDidHide();
                         });
}

void WBProgressHUD::hudDidHide() {
    QWidget::hide();
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_ownsTarget)
        return static_cast<views::Overlay *>(targetView())->remove();
    if (m_isTemporary)
        deleteLater();
    if (const auto done = didHideBlock; done && targetView())
        done(*this);
}

void WBProgressHUD::setText(const QString &text) {
    m_box->textLabel->setText(text);
    setAccessibleName(text);
    arrange();
}

void WBProgressHUD::setFontSize(double size) {
    views::TextStyle style = m_box->textLabel->textStyle();
    style.font = views::boldFont(size);
    m_box->textLabel->setTextStyle(style);
    arrange();
}

void WBProgressHUD::setImage(const platform::Picture &image) {
    m_box->imageView->setPicture(image);
    arrange();
}

void WBProgressHUD::setNeedsActivityIndicator(bool needed) {
    m_box->needsActivityIndicator = needed;
    arrange();
}

void WBProgressHUD::setUseLargeProgressIndicator(bool large) {
    m_box->setUseLargeProgressIndicator(large);
}

void WBProgressHUD::setCenterOnScreen(bool centered) {
    m_centerOnScreen = centered;
    arrange();
}

void WBProgressHUD::setViewOffset(const QPoint &offset) {
    m_viewOffset = offset;
    arrange();
}

void WBProgressHUD::setCoverFrame(const QRect &frame) {
    m_coverFrame = frame;
    m_coverOption = CoverOption::Frame;
}

bool WBProgressHUD::hitTest(const QPoint &point) {
    if (isHidden() || views::alpha(this) <= 0)
        return false;
    if (coverHitTest)
        return coverHitTest(*this, point);
    const QRect covers[] = {rect(), {}, m_box->geometry(), m_coverFrame};
    return covers[int(m_coverOption)].contains(point);
}

bool WBProgressHUD::blockPanNavigationGesture(const QWidget *gestureView) const {
    return gestureView == targetView();
}

QPointF WBProgressHUD::boxOrigin() const {
    if (!m_centerOnScreen)
        return m_viewOffset;
    const QPointF centered = views::screenBounds().center() - QRectF(m_box->rect()).center() -
                             convertFrameToWindow(this).topLeft();
    return QPointF(std::max(0.0, centered.x()), std::max(0.0, centered.y())) + m_viewOffset;
}

void WBProgressHUD::arrange() {
    m_box->resize(m_box->sizeHint());
    m_box->move(boxOrigin().toPoint());
    m_box->arrange();
}

bool WBProgressHUD::event(QEvent *event) {
    if (event->type() == QEvent::Resize)
        arrange();
    if (!event->isPointerEvent())
        return QWidget::event(event);
    // A touch that gets here is on the cover, and goes no further.
    event->accept();
    return true;
}

// A widget takes the mouse everywhere or nowhere, so this is decided anew for each touch, before
// the window looks for its target.
bool WBProgressHUD::eventFilter(QObject *watched, QEvent *event) {
    const bool begins = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel;
    if (begins && watched->isWindowType()) {
        const QPointF global = static_cast<QSinglePointEvent *>(event)->globalPosition();
        views::setInteractive(this, hitTest(mapFromGlobal(global).toPoint()));
    }
    return false;
}

QPointF WBCenterProgressHUD::boxOrigin() const {
    return QRectF(window()->rect()).center() - QRectF(view()->rect()).center() -
           convertFrameToWindow(this).topLeft();
}

} // namespace weibo
