#include "feedback/screen/deletable_cell.h"

namespace feedback {
namespace {

constexpr double kButtonWidth = 74;

} // namespace

DeletableCell::DeletableCell()
    : m_deleteButton(new views::Button("删除", this)),
      m_content(new views::View({Qt::white}, this)),
      m_pan(new views::PanRecognizer(this, [this] { pan(); })) {
    showsSelection = false;
    m_pan->directions = Qt::Horizontal;
    m_deleteButton->setBackdrop({views::kDestructiveColor});
    m_deleteButton->hide();
    m_deleteButton->onTap(this, [this] { Q_EMIT deleteConfirmed(); });
}

void DeletableCell::resizeEvent(QResizeEvent *) {
    m_content->resize(size());
    views::setFrame(m_deleteButton, {width() - kButtonWidth, 0, kButtonWidth, double(height())});
    layoutSubviews();
}

void DeletableCell::pan() {
    using enum views::GestureState;
    if (m_pan->state() == Began) {
        m_slide.stop();
        m_shiftAtStart = m_shift;
        Q_EMIT swipeBegan();
    }
    if (m_pan->state() == Began || m_pan->state() == Changed)
        setShift(std::clamp(m_shiftAtStart - m_pan->translation().x(), 0.0, kButtonWidth));
    else
        slideTo(m_shift > kButtonWidth / 2 ? kButtonWidth : 0);
}

void DeletableCell::slideTo(double shift) {
    m_slide.stop();
    if (shift == m_shift)
        return;
    m_slide = views::animate(this, {.duration = 0.2}, [this, from = m_shift, shift](double done) {
        setShift(views::interpolate(from, shift, done));
    });
}

void DeletableCell::setShift(double shift) {
    m_shift = shift;
    m_content->move(-qRound(shift), 0);
    m_deleteButton->setVisible(shift > 0);
}

} // namespace feedback
