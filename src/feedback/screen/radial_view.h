#pragma once

#include "platform/clock.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace feedback {

/// The square that is shown while the user holds the record button.
class RadialView : public views::View {
    Q_OBJECT

public:
    static constexpr int kSide = 150;

    explicit RadialView(QWidget *parent = nullptr);

    /// A round white button, for the three below.
    views::Button *buttonWithImageName(const QString &name);

    void showRecordInfo();
    void showCancelInfo();
    void showCountSecondInfo(qint64 secondsLeft);
    /// Says that the recording was too short, and hides shortly afterwards.
    void showWarningView();
    void dismiss() { hide(); }

    void layoutSubviews();

    views::Label *const infoLabel;
    views::ImageView *const imageView;
    views::Label *const countLabel;
    /// Placed if the owner sets them.
    QPointer<QWidget> closeButton;
    QPointer<QWidget> sendButton;
    QPointer<QWidget> playPauseButton;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    platform::Timer m_dismissal;
};

} // namespace feedback
