#pragma once

#include "platform/clock.h"
#include "platform/views/animation.h"
#include "ui/hud/status_hud_style.h"

#include <QPointer>

namespace ui {

class StatusHUDView;

struct StatusHUDParameters {
    std::optional<QString> status = {};
    StatusHUDBackground backgroundType = StatusHUDBackground::Blurred;
    bool fullScreen = false;
    /// What the HUD covers; the window if it is null.
    QPointer<QWidget> superview = {};
};

/// The one HUD that tells of progress, success or failure. What it shows stays for at least 0.3
/// seconds: a show that comes sooner waits, and is dropped if yet another comes.
class StatusHUD : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    static StatusHUD &shared();
    static StatusHUD &sharedView() { return shared(); }
    static StatusHUDAppearance &appearance();

    /// A spinner.
    static void show(const StatusHUDParameters &parameters = {});
    static void showWithStatus(const QString &status) { show({status}); }
    static void showWithParameters(const StatusHUDParameters &parameters) { show(parameters); }
    /// A ring, filled from 0 to 1.
    static void showProgress(double progress, const StatusHUDParameters &parameters = {});
    static void showProgress(double progress, const QString &status) {
        showProgress(progress, baseHUDParametersWithStatus(status));
    }
    /// A check mark, which goes after 2 seconds.
    static void showSuccess(const StatusHUDParameters &parameters = {});
    static void showSuccessWithStatus(const QString &status) { showSuccess({status}); }
    static void showSuccessWithParameters(const StatusHUDParameters &parameters) {
        showSuccess(parameters);
    }
    /// A cross, which goes after 1.3 seconds.
    static void showError(const StatusHUDParameters &parameters = {});
    static void showErrorWithStatus(const QString &status) { showError({status}); }
    static void showErrorWithParameters(const StatusHUDParameters &parameters) {
        showError(parameters);
    }
    /// What all of those come to. The progress counts for `StatusHUDStyle::Progress` only, and a
    /// hidden style shows nothing but a box.
    static void showHUDWithProgress(double progress, StatusHUDStyle style,
                                    const StatusHUDParameters &parameters);
    /// A blurred background over the whole window, with the status if there is one.
    static StatusHUDParameters baseHUDParametersWithStatus(const std::optional<QString> &status) {
        return {status};
    }
    /// The same, on the shared HUD, from its values one by one.
    void showProgress(double progress, const std::optional<QString> &status, StatusHUDStyle style,
                      StatusHUDBackground backgroundType, bool fullScreen, QWidget *view);

    static void updateStatus(const QString &status);
    /// Turns the spinner into a ring, or moves the ring. Otherwise it is ignored.
    static void updateProgress(double progress, bool animated);

    /// `done` is not called if the HUD is hidden, or if a show comes before the fade is due.
    static void dismiss(Completion done = {});
    static void dismissWithCompletion(Completion done) { dismiss(std::move(done)); }
    /// The same without the short wait in which a new show would keep the HUD: it fades as soon as
    /// what it shows has been seen long enough.
    static void dismissAnimated(Completion done = {});
    static void dismissAnimatedWithCompletion(Completion done) { dismissAnimated(std::move(done)); }
    /// From the show until the end of the dismissal, however transparent it is.
    static bool isVisible() { return !shared().m_view.isNull(); }

    StatusHUDStyle style() const {
        return m_view.isNull() ? StatusHUDStyle::Hidden : m_shown.style;
    }
    double progress() const { return m_shown.progress; }
    bool isIndeterminate() const { return m_shown.progress == kIndeterminateProgress; }
    const std::optional<QString> &status() const { return m_shown.parameters.status; }
    /// Null while hidden.
    StatusHUDView *view() const;

    /// The HUD's own values, with the class-wide ones written over them. A change takes effect at
    /// the next show.
    StatusHUDLook &look();

    /// The part of `image` inside `pixels`, a rectangle of its bitmap, as an image of its own.
    static QImage cropImage(const QImage &image, const QRect &pixels);

    /// Puts what is shown over the whole window, or over `view`, in the place of where it was.
    void addToCurrentWindow();
    void addToView(QWidget *view);
    /// Fades what is shown in as its box shrinks to its size, and then tells a screen reader.
    void animateAppearance();

private:
    struct Request {
        StatusHUDStyle style = StatusHUDStyle::Hidden;
        double progress = 0;
        StatusHUDParameters parameters;
    };

    StatusHUD() = default;
    void request(const Request &request);
    void apply(const Request &request);
    void attach(StatusHUDView *view);
    void startIndicator();
    double remainingDisplayTime() const;
    void fadeOut(Completion done);
    void cancelDismissal();
    void endDismissal();
    void callCompletions();

    Request m_shown;
    StatusHUDLook m_look;
    QPointer<StatusHUDView> m_view;
    /// The view, or the overlay that was made for it.
    QPointer<QWidget> m_attachment;
    std::optional<double> m_shownSince;

    bool m_waiting = false;
    bool m_dismissing = false;
    platform::Timer m_heldBack;
    platform::Timer m_autoDismissal;
    platform::Timer m_fadeDelay;
    views::Animation m_appearance;
    views::Animation m_fade;
    /// One for each dismissal whose fade is due or running; it may be empty.
    QList<Completion> m_completions;
};

} // namespace ui
