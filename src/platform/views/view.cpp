#include "platform/views/view.h"

#include "platform/device.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QPainter>

namespace views {
namespace {

/// Draws a widget through an off-screen picture. It is switched off while it would change nothing.
class Layer : public QGraphicsEffect {
public:
    static Layer *find(const QWidget *widget) {
        return dynamic_cast<Layer *>(widget->graphicsEffect());
    }

    static void change(QWidget *widget, double alpha, const QTransform &transform) {
        const bool isPlain = alpha >= 1 && transform.isIdentity();
        Layer *layer = find(widget);
        if (!layer && isPlain)
            return;
        if (!layer)
            widget->setGraphicsEffect(layer = new Layer);
        // The old picture may have reached beyond the widget.
        if (QWidget *parent = widget->parentWidget(); parent && widget->isVisible())
            parent->update(layer->boundingRectFor(widget->geometry()).toAlignedRect());
        layer->alpha = alpha;
        layer->transform = transform;
        layer->setEnabled(!isPlain);
        layer->updateBoundingRect();
        layer->update();
    }

    QRectF boundingRectFor(const QRectF &rect) const override {
        return transform.isIdentity() ? rect : about(rect).mapRect(rect).united(rect);
    }

    double alpha = 1;
    QTransform transform;

protected:
    void draw(QPainter *painter) override {
        if (alpha <= 0)
            return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        painter->save();
        painter->setOpacity(alpha);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setTransform(about(sourceBoundingRect()), true);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    QTransform about(const QRectF &rect) const {
        const QPointF center = rect.center();
        return QTransform::fromTranslate(-center.x(), -center.y()) * transform *
               QTransform::fromTranslate(center.x(), center.y());
    }
};

class Filler : public QObject {
public:
    Filler(QWidget *widget, const QMargins &margins)
        : QObject(widget), m_widget(widget), m_margins(margins) {
        widget->parentWidget()->installEventFilter(this);
        fill();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize && watched == m_widget->parent())
            fill();
        return false;
    }

private:
    void fill() { m_widget->setGeometry(m_widget->parentWidget()->rect() - m_margins); }

    QWidget *m_widget;
    QMargins m_margins;
};

} // namespace

QFont font(double size) {
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(std::max(1, qRound(size)));
    // Coloured fringes would show once the text is faded or moved.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

QFont boldFont(double size) {
    QFont bold = font(size);
    bold.setBold(true);
    return bold;
}

QRectF screenBounds() {
    const QSize upright = platform::screenSize();
    return {{0, 0},
            platform::isLandscape(platform::orientation()) ? upright.transposed() : upright};
}

void setFrame(QWidget *widget, const QRectF &frame) {
    widget->setGeometry({frame.topLeft().toPoint(), frame.size().toSize()});
}

void setCenter(QWidget *widget, const QPointF &center) {
    widget->move((center - QRectF(widget->rect()).center()).toPoint());
}

void fillParent(QWidget *widget, const QMargins &margins) {
    for (QObject *child : QObjectList(widget->children()))
        delete dynamic_cast<Filler *>(child);
    new Filler(widget, margins);
}

void setInteractive(QWidget *widget, bool interactive) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
}

bool isInteractive(const QWidget *widget) {
    return !widget->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void setAlpha(QWidget *widget, double alpha) {
    Layer::change(widget, std::clamp(alpha, 0.0, 1.0), transform(widget));
}

double alpha(const QWidget *widget) {
    const Layer *layer = Layer::find(widget);
    return layer ? layer->alpha : 1;
}

void setTransform(QWidget *widget, const QTransform &transform) {
    Layer::change(widget, alpha(widget), transform);
}

QTransform transform(const QWidget *widget) {
    const Layer *layer = Layer::find(widget);
    return layer ? layer->transform : QTransform();
}

void endEditing(QWidget *widget) {
    QWidget *focused = widget->window()->focusWidget();
    if (focused && (focused == widget || widget->isAncestorOf(focused)))
        focused->clearFocus();
}

void Backdrop::paint(QPainter &painter, const QRectF &bounds) const {
    if (cornerRadius <= 0 && borderWidth <= 0) {
        if (color.alpha() > 0)
            painter.fillRect(bounds, color);
        return;
    }
    const double inset = borderWidth / 2;
    const double radius = std::max(0.0, cornerRadius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(borderWidth > 0 ? QPen(borderColor, borderWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

View::View(const Backdrop &backdrop, QWidget *parent) : QWidget(parent) {
    setBackdrop(backdrop);
}

void View::setBackdrop(const Backdrop &backdrop) {
    m_backdrop = backdrop;
    update();
}

void View::setBackgroundColor(const QColor &color) {
    m_backdrop.color = color;
    update();
}

void View::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    m_backdrop.paint(painter, rect());
}

void View::resizeEvent(QResizeEvent *) {
    Q_EMIT resized();
}

} // namespace views
