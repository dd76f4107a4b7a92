#include "ui/hud/status_hud_view.h"

#include "platform/views/window.h"
#include "ui/hud/image_effects.h"
#include "ui/hud/status_hud.h"

namespace ui {
namespace {

using namespace views;

constexpr double kWidestBox = 270;
constexpr double kSmallestInset = 55;
constexpr double kLabelGap = 20;
constexpr double kLabelMargin = 10;
const Timing kCrossFade = {.duration = 0.5};

bool hasText(const StatusHUDView::Content &content) {
    return content.status && !content.status->isEmpty();
}

} // namespace

QImage blurredScreenShot(const QColor &tint) {
    const QImage screen = Window::shared().grab().toImage();
    return tint.alpha() == 0 ? applyBlur(screen, 10) : applyTintEffect(screen, tint);
}

QImage blurredScreenShotWithRect(const QRectF &rect, const QColor &tint) {
    const QImage whole = blurredScreenShot(tint);
    const QRect pixels = QTransform::fromScale(whole.devicePixelRatio(), whole.devicePixelRatio())
                             .mapRect(rect)
                             .toAlignedRect();
    return StatusHUD::cropImage(whole, pixels);
}

StatusHUDView::StatusHUDView(const Content &content, StatusHUDBackground background)
    : m_box(add<ImageView>(this, {}, platform::Picture(), ContentMode::Center)),
      m_indicator(add<StatusIndicator>(m_box, {})) {
    setupInsets(content);
    setupLabel(content.status.value_or(QString()), content.look);
    setupBackground(content, background);
}

void StatusHUDView::setContent(const Content &content) {
    setupInsets(content);
    setupStatus(content.status.value_or(QString()), content.look);
}

void StatusHUDView::setupStatus(const QString &status, const StatusHUDLook &look) {
    setupLabel(status, look);
    arrange(true);
}

void StatusHUDView::setupBackground(const Content &content, StatusHUDBackground background) {
    const QImage picture = background == StatusHUDBackground::Blurred
                               ? blurredScreenShot(content.look.backgroundTintColor)
                               : QImage();
    if (content.fullScreen) {
        if (background == StatusHUDBackground::Solid)
            setBackgroundColor(content.look.backgroundFillColor);
        if (!m_glass) {
            m_glass = add<ImageView>(this, {}, picture);
            fillParent(m_glass);
            m_glass->lower();
        }
        m_glass->setPicture(picture);
        return;
    }
    if (!hasText(content))
        m_horizontalInset = (screenBounds().width() - m_circleSize - 2 * m_verticalInset) / 2;
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.35F));
    m_box->setBackdrop({content.look.backgroundFillColor, content.status ? 8.0 : 15.0});
    m_box->setPicture(picture);
}

void StatusHUDView::setupInsets(const Content &content) {
    m_circleSize = content.look.circleSize;
    m_verticalInset = hasText(content) ? 10 : 20;
    m_horizontalInset = content.fullScreen
                            ? 0
                            : std::max(kSmallestInset, (screenBounds().width() - kWidestBox) / 2);
}

void StatusHUDView::setupLabel(const QString &status, const StatusHUDLook &look) {
    const TextStyle style = {look.statusFont, look.statusColor, Qt::AlignHCenter, 0};
    if (m_label && m_label->text() == status)
        return m_label->setTextStyle(style);
    if (Label *old = std::exchange(m_label, nullptr))
        fade(old, 0, kCrossFade, [old](bool) { delete old; });
    if (status.isEmpty())
        return;
    m_label = add<Label>(m_box, {}, status, style);
    setAlpha(m_label, 0);
    // Not a plain fade: it must give way when the label is replaced while it fades in.
    animate(m_label, kCrossFade, [this, label = m_label.data()](double progress) {
        if (label == m_label)
            setAlpha(label, progress);
    });
}

void StatusHUDView::resizeEvent(QResizeEvent *event) {
    View::resizeEvent(event);
    arrange(false);
}

void StatusHUDView::arrange(bool animated) {
    // The insets are the screen's, which a narrow host may have no room for.
    const double boxWidth =
        std::max(width() - 2 * m_horizontalInset, m_circleSize + 2 * kLabelMargin);
    const double labelWidth = boxWidth - 2 * kLabelMargin;
    const double labelHeight = m_label ? m_label->sizeThatFits(labelWidth).height() : 0;
    const double labelTop = m_circleSize + (m_label ? kLabelGap : 0);
    QRectF box(0, 0, boxWidth, 2 * m_verticalInset + labelTop + labelHeight);
    box.moveCenter(QRectF(rect()).center());

    m_layout.stop();
    const auto step = [=, this, oldBox = QRectF(m_box->geometry()), oldTop = m_indicator->y(),
                       newTop = m_verticalInset, size = m_circleSize](double progress) {
        setFrame(m_box, interpolate(oldBox, box, progress));
        const double top = std::lerp(oldTop, newTop, progress);
        const double middle = m_box->width() / 2.0;
        setFrame(m_indicator, {middle - size / 2, top, size, size});
        if (m_label)
            setFrame(m_label, {middle - labelWidth / 2, top + labelTop, labelWidth, labelHeight});
    };
    m_layout = animate(this, {.duration = animated ? 0.3 : 0}, step);
}

} // namespace ui
