#pragma once

#include "platform/data/raw_url.h"
#include "platform/error.h"

#include <QColor>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>

/// What every test has: a process of its own, an application object without a display, XDG folders
/// in a temporary home, no D-Bus, and a Wi-Fi network without a name.
namespace support {

/// Sets that world up. Call it before the application object is made.
void enterEnvironment();
/// Removes the home and ends the process. As in the application, the singletons are not destroyed.
[[noreturn]] void exitWith(int status);

/// `relative` inside the temporary home.
QString homePath(const QString &relative = {});

/// Changes a setting; one that is refused ends the process.
void set(const QString &key, const QString &value);
/// Sets device/network and announces the change.
void setNetwork(const QString &network);

/// Runs the event loop until `condition` holds; false if it has not after half a minute.
[[nodiscard]] bool waitUntil(const std::function<bool()> &condition);
/// Runs what is queued on the main thread and on every serial queue, until nothing is. It does not
/// wait for the network.
void settle();
/// Moves the clock on by `seconds`, settling before and after. Call `platform::freezeClock()` first
/// if the test relies on something not having happened yet.
void advance(double seconds);

/// Runs `phase` in a new process with the same home, as an earlier launch of the application, and
/// returns its exit status (128 plus the signal if it was killed). A failed expectation in `phase`
/// makes that 1. The new process runs the test from its start, passing over the launches before
/// this one, so put these calls first. Servers started before the call are started in both.
int inEarlierLaunch(const std::function<void()> &phase);

/// Runs `phase` as `inEarlierLaunch` does, in a process whose window is on an X server of its own
/// through the xcb platform, where `clickOnDisplay` clicks. Only a click that comes through the X
/// server counts as the user's to the web engine; a synthetic one never does.
int onDisplay(const std::function<void()> &phase);
/// Moves the X server's pointer to `point` of the screen and clicks its first button.
void clickOnDisplay(const QPoint &point);
/// The colour in which test pages are drawn.
inline const QColor kDrawnColour{0xf0, 0xf4, 0xff};
/// Clicks the middle of `widget` in that way once it shows `kDrawnColour` there: the web engine
/// drops the clicks on a page that has drawn nothing of its content yet.
void clickWhenDrawn(QWidget &widget);

/// Keeps the log's lines for as long as it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    Q_DISABLE_COPY_MOVE(LogCapture)

    QStringList lines() const;
    /// Whether some line holds `text`.
    bool contains(const QString &text) const;

private:
    struct Lines;
    std::shared_ptr<Lines> m_lines;
};

/// While it lives no file can grow beyond `bytes`, as on a full disk. It binds root too.
class FullDisk {
public:
    explicit FullDisk(qint64 bytes = 0);
    ~FullDisk();
    Q_DISABLE_COPY_MOVE(FullDisk)
};

/// While it lives, what any thread writes to standard error is kept instead of shown.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    Q_DISABLE_COPY_MOVE(StderrCapture)

    QByteArray text() const;

private:
    int m_shown;
    int m_kept;
};

/// The most memory that the process has held at once, in bytes.
qint64 peakResidentBytes();

} // namespace support

// How GoogleTest shows these types in a failure.
void PrintTo(const QString &value, std::ostream *out);
void PrintTo(const QByteArray &value, std::ostream *out);
void PrintTo(const QVariant &value, std::ostream *out);
namespace platform {
void PrintTo(const Error &value, std::ostream *out);
void PrintTo(const RawUrl &value, std::ostream *out);
} // namespace platform
