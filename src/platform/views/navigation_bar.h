#pragma once

#include "platform/views/button.h"
#include "platform/views/label.h"

#include <QPointer>

namespace views {

/// The bar at the top of a screen: a title between two items. Its content lies in the lower 44
/// points; what is above that stands for a phone's status bar.
class NavigationBar : public View {
    Q_OBJECT

public:
    static constexpr int kHeight = 64;

    /// Light, with a black title and blue items.
    explicit NavigationBar(const QString &title = {}, QWidget *parent = nullptr);

    Label *titleLabel() const { return m_title; }
    void setTitle(const QString &title);
    /// The bar's colour, and that of its title and of the text items made after this.
    void setColors(const QColor &bar, const QColor &text);

    /// The bar takes the item at its present size, and destroys the one that it replaces.
    QWidget *leftItem() const { return m_left; }
    QWidget *rightItem() const { return m_right; }
    void setLeftItem(QWidget *item);
    void setRightItem(QWidget *item);

    /// Items for the two calls above. The action lasts as long as `context`.
    Button *textItem(const QString &title, QObject *context, std::function<void()> action) const;
    static Button *pictureItem(const platform::Picture &picture, const QString &name,
                               QObject *context, std::function<void()> action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void replace(QPointer<QWidget> &slot, QWidget *item);
    void arrange();

    Label *m_title;
    QColor m_itemColor = kTintColor;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
};

} // namespace views
