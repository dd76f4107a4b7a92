#pragma once

#include "platform/views/view.h"

#include <functional>
#include <memory>

namespace ui {

enum class ProgressHUDMode {
    /// A spinner.
    Indeterminate = 0,
    /// A pie.
    Determinate = 1,
    DeterminateHorizontalBar = 2,
    AnnularDeterminate = 3,
    CustomView = 4,
    Text = 5,
};

enum class ProgressHUDAnimation {
    Fade = 0,
    /// Shrinks as it comes and as it goes.
    ZoomOut = 1,
    /// Grows as it comes and as it goes.
    ZoomIn = 2,
};

struct ProgressHUDProperties {
    ProgressHUDMode mode = ProgressHUDMode::Indeterminate;
    /// From 0 to 1, for the determinate modes.
    double progress = 0;
    QColor activityIndicatorColor = Qt::white;

    QString labelText;
    QFont labelFont = views::boldFont(16);
    QColor labelColor = Qt::white;
    QString detailsLabelText;
    QFont detailsLabelFont = views::boldFont(12);
    QColor detailsLabelColor = Qt::white;

    /// The panel's colour. Without one it is black at `opacity`.
    std::optional<QColor> color;
    double opacity = 0.8;
    double cornerRadius = 10;
    /// Between the panel's edge and its contents.
    double margin = 20;
    /// From the host's centre.
    double xOffset = 0;
    double yOffset = 0;
    QSizeF minSize = {0, 0};
    /// The panel is square where that fits.
    bool square = false;
    bool dimBackground = false;

    ProgressHUDAnimation animationType = ProgressHUDAnimation::Fade;
    /// With a grace time the HUD appears only after it, and only if `taskInProgress` still holds.
    double graceTime = 0;
    bool taskInProgress = false;
    double minShowTime = 0;
    /// The HUD leaves its host and is destroyed once it has hidden.
    bool removeFromSuperViewOnHide = false;
};

/// Reads and changes a progress HUD's properties. Any thread. A copy names the same HUD, and is
/// safe to use after that is gone.
class ProgressHUDHandle {
public:
    ProgressHUDProperties properties() const;
    /// `edit` runs under a lock. The HUD follows at once on the main thread, and soon from another.
    void change(const std::function<void(ProgressHUDProperties &)> &edit);

    void setMode(ProgressHUDMode mode);
    void setProgress(double progress);
    void setLabelText(const QString &text);
    void setDetailsLabelText(const QString &text);

protected:
    /// `changed` is called on the main thread, for as long as `context` lives.
    ProgressHUDHandle(QObject *context, std::function<void()> changed);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace ui
