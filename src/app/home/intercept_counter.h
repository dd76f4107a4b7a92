#pragma once

#include "platform/clock.h"
#include "platform/views/label.h"

namespace app {

/// The figure on the main screen. Nothing is measured: it rises by chance every five minutes.
///
/// There are two numbers. The count is the highest figure so far. The label normally shows it, but
/// after a reset climbs by itself until it has caught up.
///
/// Only the newest counter counts and saves; it carries on from the one before it.
class InterceptCounter : public QObject {
public:
    explicit InterceptCounter(views::Label *label);
    ~InterceptCounter() override;

    /// Changes only the label.
    void show(qint64 figure);
    void storeCount() const;
    /// Stores the count and the label's text.
    void saveData() const;

private:
    void updateText();

    views::Label *m_label;
    qint64 m_count = 0;
    platform::Timer m_timer;
};

} // namespace app
