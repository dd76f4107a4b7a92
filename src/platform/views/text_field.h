#pragma once

#include "platform/views/view.h"

#include <QLineEdit>

namespace views {

/// One line of input over a backdrop. It looks the same under any desktop theme.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    explicit TextField(const Backdrop &backdrop = {}, QWidget *parent = nullptr);

    /// What the number pad of a phone would allow.
    void acceptOnlyDigits();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Backdrop m_backdrop;
};

/// Dark text on nothing, for any text input.
QPalette inputPalette();

} // namespace views
