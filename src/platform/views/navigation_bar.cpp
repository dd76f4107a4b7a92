#include "platform/views/navigation_bar.h"

#include <QPainter>

namespace views {
namespace {

constexpr int kContentHeight = 44;
constexpr int kMargin = 6;

} // namespace

NavigationBar::NavigationBar(const QString &title, QWidget *parent)
    : View({QColor(248, 248, 248)}, parent),
      m_title(new Label(title, {.font = boldFont(17), .alignment = Qt::AlignHCenter}, this)) {
    resize(int(screenBounds().width()), kHeight);
    arrange();
}

void NavigationBar::setTitle(const QString &title) {
    m_title->setText(title);
}

void NavigationBar::setColors(const QColor &bar, const QColor &text) {
    setBackgroundColor(bar);
    m_title->setTextColor(text);
    m_itemColor = text;
}

void NavigationBar::setLeftItem(QWidget *item) {
    replace(m_left, item);
}

void NavigationBar::setRightItem(QWidget *item) {
    replace(m_right, item);
}

Button *NavigationBar::textItem(const QString &title, QObject *context,
                                std::function<void()> action) const {
    auto *button = new Button(title);
    button->setFont(views::font(16));
    button->setTitleColor(m_itemColor);
    button->resize(button->sizeHint().width() + 16, kContentHeight);
    button->onTap(context, std::move(action));
    return button;
}

Button *NavigationBar::pictureItem(const platform::Picture &picture, const QString &name,
                                   QObject *context, std::function<void()> action) {
    auto *button = new Button(picture, name);
    button->resize(kContentHeight, kContentHeight);
    button->onTap(context, std::move(action));
    return button;
}

void NavigationBar::replace(QPointer<QWidget> &slot, QWidget *item) {
    // The old item may be the very button whose tap replaces it.
    if (slot && slot != item) {
        slot->hide();
        slot->deleteLater();
    }
    slot = item;
    if (item) {
        item->setParent(this);
        item->show();
    }
    arrange();
}

void NavigationBar::arrange() {
    const double middle = height() - kContentHeight / 2.0;
    if (m_left)
        setCenter(m_left, {kMargin + m_left->width() / 2.0, middle});
    if (m_right)
        setCenter(m_right, {width() - kMargin - m_right->width() / 2.0, middle});
    const int side =
        kMargin + std::max(m_left ? m_left->width() : 0, m_right ? m_right->width() : 0);
    m_title->setGeometry(side, height() - kContentHeight, width() - 2 * side, kContentHeight);
}

void NavigationBar::paintEvent(QPaintEvent *event) {
    View::paintEvent(event);
    QPainter(this).fillRect(0, height() - 1, width(), 1, QColor(0, 0, 0, 30));
}

void NavigationBar::resizeEvent(QResizeEvent *event) {
    arrange();
    View::resizeEvent(event);
}

} // namespace views
