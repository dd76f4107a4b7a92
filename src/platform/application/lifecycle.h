#pragma once

#include <QString>

#include <functional>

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

/// Resigns, enters the background, runs what is queued, posts `kWillTerminate`, waits for what
/// holds the quit and finishes the pending writes. The process is expected to end afterwards.
void terminateApplication();

/// Lets the quit wait for work whose outcome decides what is kept, such as a request whose answer
/// tells whether it must be sent again. Taken in a `kWillTerminate` observer, or in work that one
/// waits for, it keeps the event loop running after that notification until the returned function
/// is called, from any thread, or until `seconds` have passed on the machine's clock; in that case
/// `givenUp` runs on the main thread. What either queues is finished before the quit goes on.
std::function<void()> holdQuit(double seconds, std::function<void()> givenUp);

/// Makes SIGTERM and SIGINT leave the event loop, as closing the window does.
void quitOnSignals();

} // namespace platform
