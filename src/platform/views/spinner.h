#pragma once

#include "platform/views/animation.h"
#include "platform/views/view.h"

namespace views {

/// The wheel that says "wait". It is invisible while stopped, and lets the mouse through.
class Spinner : public QWidget {
    Q_OBJECT

public:
    enum class Style { WhiteLarge, White, Gray };

    explicit Spinner(Style style = Style::Gray, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animation.isRunning(); }

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    int m_leadingSpoke = 0;
    Animation m_animation;
};

} // namespace views
