#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {

/// While one lives, what Qt says on this thread below a critical message goes to `keep`, or
/// nowhere, instead of to the handler that was there before; other threads, and the logging rules
/// that a user set, are left as they were, and so is this thread once it is gone. With `keep`,
/// critical and fatal messages go to it too. Inline, so that a module that links none of our
/// libraries can have it: each copy puts its own filter in front of the handler it finds.
class QuietWarnings {
public:
    using Keep = std::function<void(QtMsgType type, const QString &message)>;

    explicit QuietWarnings(Keep keep = {}) : m_keep(std::move(keep)), m_outer(t_innermost) {
        static const QtMessageHandler shown = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                const QuietWarnings *quiet = t_innermost;
                if (quiet && quiet->m_keep)
                    return quiet->m_keep(type, message);
                if (quiet && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg))
                    return;
                shown(type, context, message);
            });
        Q_UNUSED(shown);
        t_innermost = this;
    }
    /// One that ends before one made after it on the same thread leaves that one as it was.
    ~QuietWarnings() {
        const QuietWarnings **link = &t_innermost;
        while (*link && *link != this)
            link = &(*link)->m_outer;
        if (*link)
            *link = m_outer;
    }

    QuietWarnings(const QuietWarnings &) = delete;
    QuietWarnings &operator=(const QuietWarnings &) = delete;

private:
    inline static thread_local const QuietWarnings *t_innermost = nullptr;
    Keep m_keep;
    mutable const QuietWarnings *m_outer;
};

} // namespace platform
