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
    /// One step of five minutes.
    void updateText();

    /// Where the label's text is kept, "text.data" in the documents.
    static QString filePath();
    /// The count kept in the user defaults, as the text of a number.
    static void addNumber(int number);
    static qint64 getNumberValue();

private:
    views::Label *m_label;
    qint64 m_count = 0;
    platform::Timer m_timer;
};

} // namespace app
