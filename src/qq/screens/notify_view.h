#pragma once

#include "platform/clock.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace qq {

/// A passing notice: an icon and a text, side by side in the middle of a dark box.
class UINotifyView : public views::View {
public:
    static constexpr QRect kDefaultFrame{0, 0, 280, 45};
    static QRect defaultFrame() { return kDefaultFrame; }

    /// The picture is shown at half its size. The notice is invisible until it is presented.
    UINotifyView(const platform::Picture &image, const QString &text, QWidget *parent = nullptr);
    static std::unique_ptr<UINotifyView> notifyViewWithImage(const platform::Picture &image,
                                                             const QString &text) {
        return std::make_unique<UINotifyView>(image, text);
    }

    void setImage(const platform::Picture &image);
    void setText(const QString &text);
    void setRoundness(double radius);
    void setBorderColor(const QColor &color);

    /// Of the box. The icon and the text are either there or not.
    double currentOpacity() const { return m_opacity; }
    void setCurrentOpacity(double opacity);

    /// Fades in over `speed` seconds, stays for `duration` and fades out again.
    void presentWithDuration(double duration, double speed, std::function<void()> done = {});
    void fadeAfter(double delay, double speed, std::function<void()> done = {});
    /// From the start of a presentation to the end of its fade-out.
    bool isAnimating() const { return m_isAnimating; }

    double destinationOpacity = 0.75;

    /// Centres the icon and the text, side by side, in the box.
    void ajustTextAndImagePosition();

private:
    void animateOpacity(double to, const views::Timing &timing, std::function<void()> done);

    views::ImageView *m_icon;
    views::Label *m_label;
    double m_opacity = 0;
    bool m_isAnimating = false;
    views::Animation m_fade;
};

/// Runs `block` once, after `delay` seconds, unless `receiver` is gone by then.
inline void performBlock(QObject *receiver, std::function<void()> block, double delay) {
    platform::callAfter(delay, receiver, std::move(block));
}

} // namespace qq
