#pragma once

#include <QWidget>

namespace ui {

/// Draws a fraction from 0 to 1.
class ProgressView : public QWidget {
    Q_OBJECT

public:
    double progress() const { return m_progress; }
    void setProgress(double progress);

protected:
    ProgressView(const QSize &size, QWidget *parent);

private:
    double m_progress = 0;
};

/// A pie or a ring that fills clockwise from the top.
class RoundProgressView : public ProgressView {
    Q_OBJECT

public:
    struct Look {
        QColor progressTintColor = Qt::white;
        QColor backgroundTintColor = QColor::fromRgbF(1, 1, 1, 0.1F);
        bool annular = false;
    };

    explicit RoundProgressView(QWidget *parent = nullptr) : ProgressView({37, 37}, parent) {}

    const Look &look() const { return m_look; }
    void setLook(const Look &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

/// A bar with round ends that fills from the left.
class BarProgressView : public ProgressView {
    Q_OBJECT

public:
    struct Look {
        QColor lineColor = Qt::white;
        QColor progressRemainingColor = Qt::transparent;
        QColor progressColor = Qt::white;
    };

    explicit BarProgressView(QWidget *parent = nullptr) : ProgressView({120, 20}, parent) {}

    const Look &look() const { return m_look; }
    void setLook(const Look &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace ui
