#pragma once

#include <QTransform>
#include <QWidget>

/// The views that all screens are built from. Everything in this namespace belongs to the main
/// thread, and measures in points, which are Qt's logical pixels.
namespace views {

inline const QColor kTintColor(12, 104, 235);
inline const QColor kDestructiveColor(235, 59, 48);
inline const QColor kSeparatorColor(200, 199, 204);
inline const QColor kLightGrayColor(170, 170, 170);
inline const QColor kGrayColor(128, 128, 128);
inline const QColor kDarkGrayColor(85, 85, 85);

/// The one typeface, which stands for every font that a screen asks for by name.
QFont font(double size);
QFont boldFont(double size);

/// The window's rectangle as the device is held now.
QRectF screenBounds();

/// Places `widget` in its parent, rounding to whole points.
void setFrame(QWidget *widget, const QRectF &frame);
void setCenter(QWidget *widget, const QPointF &center);

/// Makes a `T` in `parent`, places it and shows it.
template <typename T, typename... Arguments>
T *add(QWidget *parent, const QRectF &frame, Arguments &&...arguments) {
    auto *widget = new T(std::forward<Arguments>(arguments)...);
    widget->setParent(parent);
    setFrame(widget, frame);
    widget->show();
    return widget;
}

/// Keeps `widget` as large as its present parent, less the margins, until it gets another parent.
void fillParent(QWidget *widget, const QMargins &margins = {});

/// A widget that is not interactive lets the mouse through, and so do its children.
void setInteractive(QWidget *widget, bool interactive);
bool isInteractive(const QWidget *widget);

/// Fades the widget with its children.
void setAlpha(QWidget *widget, double alpha);
double alpha(const QWidget *widget);

/// Transforms the widget's picture about its centre. The mouse still finds it at its frame.
void setTransform(QWidget *widget, const QTransform &transform);
QTransform transform(const QWidget *widget);

/// Takes the keyboard from whichever text input in `widget` has it.
void endEditing(QWidget *widget);

/// What a view paints beneath its content.
struct Backdrop {
    QColor color = Qt::transparent;
    double cornerRadius = 0;
    QColor borderColor = Qt::transparent;
    double borderWidth = 0;

    void paint(QPainter &painter, const QRectF &bounds) const;
};

/// A rectangle with a backdrop, transparent at first.
class View : public QWidget {
    Q_OBJECT

public:
    explicit View(const Backdrop &backdrop = {}, QWidget *parent = nullptr);

    const Backdrop &backdrop() const { return m_backdrop; }
    void setBackdrop(const Backdrop &backdrop);
    void setBackgroundColor(const QColor &color);

Q_SIGNALS:
    /// Like every resize event, it waits until the view is first shown.
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Backdrop m_backdrop;
};

} // namespace views
