#pragma once

#include "platform/error.h"

#include <QLocalServer>

#include <functional>
#include <memory>

namespace platform {

/// Keeps one process to a data folder, and carries the URL of a later start to it. Main thread.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    Q_DISABLE_COPY_MOVE(SingleInstance)

    /// False when another process has the folder. Otherwise `onStart` gets the URL of each later
    /// start, or an empty text for a start without one.
    bool claim(std::function<void(const QString &url)> onStart);

    /// Gives `url` to the process that has the folder. Needs no application object.
    [[nodiscard]] static Result<void> handOver(const QString &url);

    /// Whether some process has the folder. Needs no application object.
    static bool isRunning();

private:
    int m_folder = -1;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace platform
