#include "platform/views/button.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace views {
namespace {

using platform::Picture;

constexpr double kPictureGap = 4;

template <typename T>
T forState(const QMap<ControlState, T> &values, ControlState state) {
    return values.value(state, values.value(ControlState::Normal));
}

void setOrRemove(QMap<ControlState, Picture> &pictures, ControlState state,
                 const Picture &picture) {
    if (picture.isNull())
        pictures.remove(state);
    else
        pictures.insert(state, picture);
}

} // namespace

Button::Button(const QString &title, QWidget *parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFont(views::font(17));
    setTitle(title);
}

Button::Button(const Picture &picture, const QString &name, QWidget *parent)
    : Button(QString(), parent) {
    setPicture(picture);
    setAccessibleName(name);
}

ControlState Button::state() const {
    if (!isEnabled())
        return ControlState::Disabled;
    if (isDown())
        return ControlState::Highlighted;
    return m_selected ? ControlState::Selected : ControlState::Normal;
}

void Button::setSelected(bool selected) {
    m_selected = selected;
    refresh();
}

QString Button::title(ControlState state) const {
    return forState(m_titles, state);
}

void Button::setTitle(const QString &title, ControlState state) {
    m_titles.insert(state, title);
    refresh();
}

QColor Button::titleColor(ControlState state) const {
    return forState(m_titleColors, state);
}

void Button::setTitleColor(const QColor &color, ControlState state) {
    m_titleColors.insert(state, color);
    update();
}

QColor Button::titleShadowColor(ControlState state) const {
    return forState(m_titleShadowColors, state);
}

void Button::setTitleShadowColor(const QColor &color, ControlState state) {
    m_titleShadowColors.insert(state, color);
    update();
}

Picture Button::picture(ControlState state) const {
    return forState(m_pictures, state);
}

void Button::setPicture(const Picture &picture, ControlState state) {
    setOrRemove(m_pictures, state, picture);
    update();
}

Picture Button::backgroundPicture(ControlState state) const {
    return forState(m_backgroundPictures, state);
}

void Button::setBackgroundPicture(const Picture &picture, ControlState state) {
    setOrRemove(m_backgroundPictures, state, picture);
    update();
}

void Button::setBackdrop(const Backdrop &backdrop, ControlState state) {
    m_backdrops.insert(state, backdrop);
    update();
}

void Button::onTap(QObject *context, std::function<void()> action) {
    connect(this, &QAbstractButton::clicked, context, std::move(action));
}

QSize Button::sizeHint() const {
    const QSizeF pictureSize = picture(state()).size();
    const QString text = title(state());
    const double gap = text.isEmpty() || pictureSize.isEmpty() ? 0 : kPictureGap;
    const double width = pictureSize.width() + gap + QFontMetricsF(font()).horizontalAdvance(text);
    return {int(std::ceil(width)), std::max(int(pictureSize.height()), 30)};
}

void Button::refresh() {
    // The base class's text is what the accessibility tree shows; there "&" marks a shortcut.
    setText(title(state()).replace('&', "&&"));
    update();
}

void Button::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange)
        refresh();
    QAbstractButton::changeEvent(event);
}

void Button::paintEvent(QPaintEvent *) {
    const ControlState current = state();
    const bool hasOwnLook = m_titleColors.contains(current) || m_pictures.contains(current) ||
                            m_backgroundPictures.contains(current) || m_backdrops.contains(current);
    QPainter painter(this);
    if (!hasOwnLook && (current == ControlState::Highlighted || current == ControlState::Disabled))
        painter.setOpacity(0.5);
    forState(m_backdrops, current).paint(painter, rect());
    backgroundPicture(current).paint(painter, rect());

    const Picture shown = picture(current);
    QSizeF pictureSize = shown.size();
    if (pictureSize.width() > width() || pictureSize.height() > height())
        pictureSize.scale(size(), Qt::KeepAspectRatio);
    const QFontMetricsF metrics(font());
    const double gap = title(current).isEmpty() || shown.isNull() ? 0 : kPictureGap;
    const QString text =
        metrics.elidedText(title(current), Qt::ElideRight, width() - pictureSize.width() - gap + 1);
    const double left = (width() - pictureSize.width() - gap - metrics.horizontalAdvance(text)) / 2;

    const QPointF corner(left, (height() - pictureSize.height()) / 2);
    shown.paint(painter, QRect(corner.toPoint(), pictureSize.toSize()));
    const QRectF titleArea(left + pictureSize.width() + gap, 0, width(), height());
    if (const QColor shadow = titleShadowColor(current); shadow.isValid()) {
        painter.setPen(shadow);
        painter.drawText(titleArea.translated(0, 1), Qt::AlignVCenter | Qt::TextDontClip, text);
    }
    painter.setPen(titleColor(current));
    painter.drawText(titleArea, Qt::AlignVCenter | Qt::TextDontClip, text);
}

} // namespace views
