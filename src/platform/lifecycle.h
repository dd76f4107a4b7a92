#pragma once

#include <QString>

/// The application's life cycle, announced through the notification centre on the main thread.
namespace platform {

inline const QString kDidBecomeActive = QStringLiteral("ApplicationDidBecomeActive");
inline const QString kWillResignActive = QStringLiteral("ApplicationWillResignActive");
inline const QString kDidEnterBackground = QStringLiteral("ApplicationDidEnterBackground");
inline const QString kWillEnterForeground = QStringLiteral("ApplicationWillEnterForeground");
inline const QString kWillTerminate = QStringLiteral("ApplicationWillTerminate");
inline const QString kDidReceiveMemoryWarning =
    QStringLiteral("ApplicationDidReceiveMemoryWarning");

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

/// Inactive until launching has finished. Any thread.
ApplicationState applicationState();

/// Moves to `state` through those in between, posting the notification of each step.
void setApplicationState(ApplicationState state);

/// Resigns, enters the background, runs what is queued, posts `kWillTerminate` and finishes the
/// pending writes. The process is expected to end afterwards.
void terminateApplication();

/// Makes SIGTERM and SIGINT leave the event loop, as closing the window does.
void quitOnSignals();

} // namespace platform
