#include "app/screens/good_reputation_view_controller.h"

#include "platform/views/alert.h"
#include "platform/views/gesture.h"

#include <QPainter>

namespace app {
namespace {

using namespace views;
using platform::Picture;

constexpr double kCornerRadius = 5;

/// A field for digits on a patterned ground.
class ScoreField : public TextField {
public:
    ScoreField() : TextField({Qt::transparent, kCornerRadius, kSeparatorColor, 1}) {
        setAccessibleName("评分");
        setFont(views::font(18));
        acceptOnlyDigits();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_pattern);
        painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
        painter.end();
        TextField::paintEvent(event);
    }

private:
    const QImage m_pattern = Picture::named("25.jpg").toImage();
};

void addInvitation(QWidget *form, const QRectF &frame) {
    add<ImageView>(form, frame, Picture::named("feedback.png"))
        ->setBackdrop({.cornerRadius = kCornerRadius});
    add<Label>(form, frame, " 满意?不满意,请给我们一个评分吧!",
               TextStyle{.color = Qt::white, .lines = 0});
}

Button *addSubmitButton(QWidget *form, const QRectF &frame, const QString &picture) {
    auto *button = add<Button>(form, frame, QString("提交"));
    button->setBackgroundPicture(Picture::named(picture));
    return button;
}

} // namespace

GoodReputationViewController::GoodReputationViewController()
    : ModalScreen("评价我们", Closing::Animated) {}

void GoodReputationViewController::viewForIPhone() {
    const double w = screenBounds().width();
    const double h = screenBounds().height();
    addInvitation(view(), {0.1 * w, 0.15 * h, 0.8 * w, 80});
    add<ScoreField>(view(), {0.1 * w, 0.3 * h, 0.8 * w, 0.3 * h});
    addSubmitButton(view(), {0.1 * w, 0.6 * h + 60, 0.8 * w, 40}, "feedback.png")
        ->onTap(this, [this] { submit(); });
    new TapRecognizer(view(), [this] { tap(); });
}

void GoodReputationViewController::submit() {
    endEditing(view());
    showNotice("提交成功", "感谢您的评价!~O(∩_∩)O~", "确定");
}

void GoodReputationViewController::tap() {
    endEditing(view());
}

ScoreView::ScoreView(double width) : View({Qt::white}) {
    addInvitation(this, {0.1 * width, 120, 0.8 * width, 80});
    scoreTF = add<ScoreField>(this, {0.1 * width, 220, 0.8 * width, 80});
    submitBtn = addSubmitButton(this, {0.1 * width, 360, 0.8 * width, 35}, "submit");
}

LTView::LTView(const QSizeF &size)
    : imageView(add<ImageView>(this, {0, 0, size.height(), size.height()})),
      textLabel(add<Label>(
          this, {size.height() + 5, 0, size.width() - size.height() - 5, size.height()})) {
    resize(size.toSize());
}

} // namespace app
