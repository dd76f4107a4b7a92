#pragma once

#include "platform/pictures/picture.h"
#include "platform/views/view.h"

#include <QAbstractButton>
#include <QMap>

namespace views {

enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

/// A title, a picture or both, over a backdrop and a background picture. A state that has no value
/// of its own takes the normal one, dimmed when pressed or disabled. A button without a title needs
/// `setAccessibleName`.
class Button : public QAbstractButton {
    Q_OBJECT

public:
    explicit Button(const QString &title = {}, QWidget *parent = nullptr);
    /// A picture-only button; `name` is what a screen reader says.
    Button(const platform::Picture &picture, const QString &name, QWidget *parent = nullptr);

    ControlState state() const;
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

    QString title(ControlState state = ControlState::Normal) const;
    void setTitle(const QString &title, ControlState state = ControlState::Normal);
    /// White at first.
    QColor titleColor(ControlState state = ControlState::Normal) const;
    void setTitleColor(const QColor &color, ControlState state = ControlState::Normal);
    /// Drawn a pixel below the title, which it lifts off a busy background. None at first.
    QColor titleShadowColor(ControlState state = ControlState::Normal) const;
    void setTitleShadowColor(const QColor &color, ControlState state = ControlState::Normal);
    /// Drawn at its own size, or smaller to fit, to the left of the title.
    platform::Picture picture(ControlState state = ControlState::Normal) const;
    void setPicture(const platform::Picture &picture, ControlState state = ControlState::Normal);
    /// Stretched over the button.
    platform::Picture backgroundPicture(ControlState state = ControlState::Normal) const;
    void setBackgroundPicture(const platform::Picture &picture,
                              ControlState state = ControlState::Normal);
    void setBackdrop(const Backdrop &backdrop, ControlState state = ControlState::Normal);

    /// Connects `action` to a tap, for as long as `context` lives.
    void onTap(QObject *context, std::function<void()> action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    bool m_selected = false;
    QMap<ControlState, QString> m_titles;
    QMap<ControlState, QColor> m_titleColors = {{ControlState::Normal, Qt::white}};
    QMap<ControlState, QColor> m_titleShadowColors;
    QMap<ControlState, platform::Picture> m_pictures;
    QMap<ControlState, platform::Picture> m_backgroundPictures;
    QMap<ControlState, Backdrop> m_backdrops;
};

} // namespace views
