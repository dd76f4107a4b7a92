#pragma once

#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/list_view.h"

namespace feedback {

/// A row that slides aside under a swipe to the left, and offers "删除" behind it.
class DeletableCell : public views::ListCell {
    Q_OBJECT

public:
    DeletableCell();

    /// The parent of what slides.
    views::View *contentView() const { return m_content; }
    void hideDeleteButton() { slideTo(0); }

Q_SIGNALS:
    void swipeBegan();
    void deleteConfirmed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    virtual void layoutSubviews() {}

private:
    void pan();
    void slideTo(double shift);
    void setShift(double shift);

    views::Button *m_deleteButton;
    views::View *m_content;
    views::PanRecognizer *m_pan;
    double m_shift = 0;
    double m_shiftAtStart = 0;
    views::Animation m_slide;
};

} // namespace feedback
