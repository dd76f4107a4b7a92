#include "ui/drawer/drawer_bar_button_item.h"

#include "ui/system_version.h"

#include <QPainter>

namespace ui {
namespace {

using views::ControlState;
using Colors = QMap<ControlState, QColor>;

constexpr int kGlyphSize = 26;
constexpr int kItemSize = 44;

std::optional<QColor> lookUp(const Colors &colors, ControlState state) {
    return colors.contains(state) ? std::optional(colors[state]) : std::nullopt;
}

void replace(Colors &colors, ControlState state, const QColor &color) {
    if (colors.contains(state))
        colors[state] = color;
}

QImage drawLines() {
    const int scale = platform::screenScale();
    QImage image(QSize(kGlyphSize, kGlyphSize) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    for (const int y : {6, 12, 18})
        QPainter(&image).fillRect(5, y, 16, 1, Qt::white);
    return image;
}

} // namespace

DrawerMenuButtonView::DrawerMenuButtonView()
    : m_colors{{ControlState::Normal, QColor(255, 255, 255, 230)},
               {ControlState::Highlighted, QColor(139, 135, 136, 230)}},
      m_shadowColors{{ControlState::Normal, QColor(0, 0, 0, 128)},
                     {ControlState::Highlighted, QColor(0, 0, 0, 51)}} {
    resize(kGlyphSize, kGlyphSize);
}

std::optional<QColor> DrawerMenuButtonView::menuButtonColorForState(ControlState state) const {
    return lookUp(m_colors, state);
}

void DrawerMenuButtonView::setMenuButtonColor(const QColor &color, ControlState state) {
    replace(m_colors, state, color);
    update();
}

std::optional<QColor> DrawerMenuButtonView::shadowColorForState(ControlState state) const {
    return lookUp(m_shadowColors, state);
}

void DrawerMenuButtonView::setShadowColor(const QColor &color, ControlState state) {
    replace(m_shadowColors, state, color);
    update();
}

void DrawerMenuButtonView::paintEvent(QPaintEvent *) {
    const ControlState shown = m_colors.contains(state()) ? state() : ControlState::Normal;
    const double barHeight = 0.16 * height();
    const double gap = 0.12 * height();
    QPainter painter(this);
    for (int row = 0; row < 3; ++row) {
        const QRectF bar(0.1 * width(), gap + row * (barHeight + gap), 0.8 * width(), barHeight);
        views::Backdrop{m_shadowColors[shown], 1}.paint(painter, bar.translated(0, 1));
        views::Backdrop{m_colors[shown], 1}.paint(painter, bar);
    }
}

DrawerBarButtonItem::DrawerBarButtonItem(QObject *target, std::function<void()> action) {
    resize(kItemSize, kItemSize);
    if (systemIsAtLeast(7))
        m_button = views::add<views::Button>(this, rect());
    else
        m_button = views::add<DrawerMenuButtonView>(this, {0, 0, kGlyphSize, kGlyphSize});
    views::setCenter(m_button, QRectF(rect()).center());
    m_button->setAccessibleName("菜单");
    m_button->onTap(target, std::move(action));
    setTintColor(views::kTintColor);
}

const QImage &DrawerBarButtonItem::drawerButtonItemImage() {
    static const auto *image = new QImage(drawLines());
    return *image;
}

DrawerMenuButtonView *DrawerBarButtonItem::buttonView() const {
    return qobject_cast<DrawerMenuButtonView *>(m_button);
}

void DrawerBarButtonItem::setTintColor(const QColor &color) {
    if (buttonView())
        return;
    QImage tinted = drawerButtonItemImage();
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    m_button->setPicture(tinted);
}

std::optional<QColor> DrawerBarButtonItem::menuButtonColorForState(ControlState state) const {
    return buttonView() ? buttonView()->menuButtonColorForState(state) : std::nullopt;
}

void DrawerBarButtonItem::setMenuButtonColor(const QColor &color, ControlState state) {
    if (buttonView())
        buttonView()->setMenuButtonColor(color, state);
}

std::optional<QColor> DrawerBarButtonItem::shadowColorForState(ControlState state) const {
    return buttonView() ? buttonView()->shadowColorForState(state) : std::nullopt;
}

void DrawerBarButtonItem::setShadowColor(const QColor &color, ControlState state) {
    if (buttonView())
        buttonView()->setShadowColor(color, state);
}

} // namespace ui
