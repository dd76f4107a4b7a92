#include "ui/hud/progress_hud_handle.h"

#include "platform/main_thread.h"

#include <mutex>

namespace ui {

struct ProgressHUDHandle::State {
    std::mutex mutex;
    ProgressHUDProperties properties;
    std::function<void()> changed;
};

ProgressHUDHandle::ProgressHUDHandle(QObject *context, std::function<void()> changed)
    : m_state(std::make_shared<State>()) {
    m_state->changed = platform::guarded(context, std::move(changed));
}

ProgressHUDProperties ProgressHUDHandle::properties() const {
    const std::scoped_lock lock(m_state->mutex);
    return m_state->properties;
}

void ProgressHUDHandle::change(const std::function<void(ProgressHUDProperties &)> &edit) {
    {
        const std::scoped_lock lock(m_state->mutex);
        edit(m_state->properties);
    }
    platform::callOnMainThread([state = m_state] { state->changed(); });
}

void ProgressHUDHandle::setMode(ProgressHUDMode mode) {
    change([&](auto &properties) { properties.mode = mode; });
}

void ProgressHUDHandle::setProgress(double progress) {
    change([&](auto &properties) { properties.progress = progress; });
}

void ProgressHUDHandle::setLabelText(const QString &text) {
    change([&](auto &properties) { properties.labelText = text; });
}

void ProgressHUDHandle::setDetailsLabelText(const QString &text) {
    change([&](auto &properties) { properties.detailsLabelText = text; });
}

} // namespace ui
