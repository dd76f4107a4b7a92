#include "share/ui_helper.h"

#include "platform/resources.h"
#include "platform/views/label.h"
#include "platform/views/window.h"
#include "ui/hud/progress_hud.h"

namespace share {
namespace {

using namespace views;

QPointer<Overlay> g_toast;
QPointer<Overlay> g_hud;
int g_hudShows = 0;

} // namespace

QString localized(const QString &key, const QString &fallback) {
    return platform::localized("REZuzoviLocalizable", key, fallback);
}

platform::ConsoleLog &shareLog() {
    static auto *log = new platform::ConsoleLog;
    return *log;
}

void REZuzoviToast::show() const {
    constexpr double kSeconds = 2;
    const QString &text = m_text;
    if (g_toast)
        g_toast->remove();
    auto *toast = new Overlay(WindowLevel::Alert);
    g_toast = toast;
    setInteractive(toast, false);

    const TextStyle style = {font(15), Qt::white, Qt::AlignHCenter, 0};
    const QSizeF size = textSize(text, style, toast->width() - 80).grownBy({16, 10, 16, 10});
    auto *label = add<Label>(toast, {{0, 0}, size}, text, style);
    label->setBackdrop({QColor(20, 20, 20, 230), 8, QColor(255, 255, 255, 60), 1});
    setCenter(label, {toast->width() / 2.0, toast->height() - 140.0});
    fade(label, 0, {.duration = 0.3, .delay = kSeconds}, [toast](bool) { toast->remove(); });
}

void showHUD() {
    if (g_hudShows++ > 0)
        return;
    g_hud = new Overlay;
    g_hud->setAccessibleName(localized("loading", "加载中"));
    ui::ProgressHUD::showHUDAddedTo(g_hud, true);
}

void hideHUD() {
    if (g_hudShows > 0 && --g_hudShows == 0)
        g_hud->remove();
}

} // namespace share
