#pragma once

#include "platform/clock.h"
#include "platform/views/animation.h"
#include "ui/hud/progress_hud_handle.h"

namespace platform {
class SerialQueue;
}

namespace views {
class Label;
class Spinner;
} // namespace views

namespace ui {

class BarProgressView;
class RoundProgressView;

/// A dark panel with an indicator and two labels, laid over a view while work runs. It takes the
/// view's touches while it can be seen. Only what it has from `ProgressHUDHandle` is for any
/// thread.
class ProgressHUD : public views::View, public ProgressHUDHandle {
    Q_OBJECT

public:
    using Mode = ProgressHUDMode;
    /// Runs on another thread, and reports through the handle.
    using Task = std::function<void(ProgressHUDHandle hud)>;

    /// Shows a new HUD, which destroys itself once it has hidden.
    template <typename T = ProgressHUD>
    static T *showHUDAddedTo(QWidget *view, bool animated) {
        auto *hud = new T(view);
        hud->change([](auto &properties) { properties.removeFromSuperViewOnHide = true; });
        hud->show(animated);
        return hud;
    }

    /// Hides and removes the topmost HUD that is not hiding already; false if there is none.
    template <typename T = ProgressHUD>
    static bool hideHUDForView(QWidget *view, bool animated) {
        QList<T *> huds = allHUDsForView<T>(view);
        huds.removeIf([](const ProgressHUD *hud) { return hud->isHiding(); });
        if (!huds.isEmpty())
            huds.last()->hideAndRemove(animated);
        return !huds.isEmpty();
    }

    /// Returns how many there were.
    static qsizetype hideAllHUDsForView(QWidget *view, bool animated);

    /// The topmost, or null.
    template <typename T = ProgressHUD>
    static T *HUDForView(const QWidget *view) {
        const QList<T *> huds = allHUDsForView<T>(view);
        return huds.isEmpty() ? nullptr : huds.last();
    }

    /// From the bottom up.
    template <typename T = ProgressHUD>
    static QList<T *> allHUDsForView(const QWidget *view) {
        QList<T *> huds;
        for (QObject *child : view->children()) {
            if (auto *hud = dynamic_cast<T *>(child))
                huds.append(hud);
        }
        return huds;
    }

    /// A hidden HUD on top of `view`, which owns it.
    explicit ProgressHUD(QWidget *view);

    void show(bool animated);
    void hide(bool animated);
    /// A show before the delay is over cancels it.
    void hide(bool animated, double delay);
    /// Whether it is fading out, or waits for `minShowTime` to do so.
    bool isHiding() const { return m_isFadingOut || m_minShowTimer.isActive(); }

    /// Shows the HUD while `task` runs on a thread of its own.
    void showWhileExecuting(Task task, bool animated);
    /// Shows the HUD while `task` runs on `queue`, or without one in the shared pool of threads.
    /// `completion` is called on the main thread once the HUD has hidden.
    void showAnimated(bool animated, Task task, platform::SerialQueue *queue = nullptr,
                      std::function<void()> completion = {});

    /// The indicator of `Mode::CustomView`, at its present size. The HUD owns it.
    /// It is told the progress if it is a `ProgressView` or has a property of that name.
    void setCustomView(QWidget *view);
    /// Null if the mode has none.
    QWidget *indicator() const { return m_indicator; }
    QRectF panelFrame() const { return m_panel; }

    // The steps of showing and hiding, each of which may also be called alone.

    /// Shows the HUD now, past any grace time, and drops a delayed hide.
    void showUsingAnimation(bool animated);
    /// Hides the HUD now, past any minimum time, with a fade only if it was showing.
    void hideUsingAnimation(bool animated);
    /// What the grace time ends in: the HUD shows if a task is still in progress.
    void handleGraceTimer();
    /// What the minimum time ends in: the HUD hides as the last hide asked.
    void handleMinShowTimer();
    /// What a delayed hide ends in.
    void hideDelayed(bool animated) { hide(animated); }
    /// Ends a hide: the HUD is out of sight, leaves its host if it was told to, and reports.
    void done();
    /// Runs the task that the last show was given here, on the main thread, and cleans up after
    /// it; nothing if that task has been taken already, here or by its own thread.
    void launchExecution();
    /// Ends a task: none is in progress, and the HUD hides as it was shown.
    void cleanUp();
    /// Gives the labels their texts, fonts and colours from the properties.
    void setupLabels();
    /// Puts up the indicator that the mode names, coloured and filled as the properties say.
    void updateIndicators();

Q_SIGNALS:
    void hudWasHidden(ui::ProgressHUD *hud);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Execution;

    void hideAndRemove(bool animated);
    void animateTo(double alpha, double scale, std::function<void(bool)> done);
    std::function<void()> beginTask(Task task);

    void refresh();
    void relayout();
    void arrange(const ProgressHUDProperties &properties);

    views::Label *m_label;
    views::Label *m_detailsLabel;
    views::Spinner *m_spinner;
    RoundProgressView *m_round;
    BarProgressView *m_bar;
    QPointer<QWidget> m_customView;
    QPointer<QWidget> m_indicator;
    QRectF m_panel;

    bool m_useAnimation = false;
    bool m_isFadingOut = false;
    std::optional<double> m_showStarted;
    std::function<void()> m_completion;
    platform::Timer m_graceTimer;
    platform::Timer m_minShowTimer;
    platform::Timer m_delayedHide;
    views::Animation m_animation;
    /// The task of the last show, shared with the thread that runs it.
    std::shared_ptr<Execution> m_execution;
};

} // namespace ui
