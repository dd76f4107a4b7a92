#pragma once

#include "support/daemon.h"

#include <QImage>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace e2e {

struct Outcome {
    int status = -1;
    QString output;
    QString errors;
};

/// Starts the built program in the test's home, without a display.
std::unique_ptr<support::Daemon> startProgram(const QStringList &arguments);
/// Waits for its end.
Outcome outcomeOf(QProcess &process);
/// Both of those.
Outcome runProgram(const QStringList &arguments);

/// The user defaults as they are on the disk.
QVariantMap savedDefaults();

/// The built program at 375x667 on an X server of its own, driven by real clicks. The test sees
/// only what a user would: the pixels.
class Program {
public:
    Program();
    ~Program();

    /// Starts it, and returns without waiting.
    void start(const QStringList &arguments = {});
    /// Starts it, waits for the rating prompt and declines it. Nothing appears unasked after that.
    void launch(const QStringList &arguments = {});
    /// Waits for the rating prompt and declines it.
    void declineRating() const;
    /// Sends the signal and waits for the end.
    Outcome stop(int signal);
    void send(int signal) const;
    /// Whether the program has yet to end.
    [[nodiscard]] bool isRunning() const;

    void click(const QPoint &point) const;
    /// Types into what has the keyboard, key by key.
    void type(const QString &text) const;
    QImage screen() const;

    /// Waits until the pixel is light, as a card or a sheet is, or dark, as the skins are.
    [[nodiscard]] bool waitForLight(const QPoint &point) const;
    [[nodiscard]] bool waitForDark(const QPoint &point) const;
    /// Waits until nothing in `area` has moved for 0.3 seconds, which a busy machine may take for a
    /// frame.
    [[nodiscard]] bool waitForStill(const QRect &area) const;
    /// Waits until the screen satisfies `condition`.
    [[nodiscard]] bool waitForScreen(const std::function<bool(const QImage &)> &condition) const;

    /// For the starts from now on, as on a full disk.
    std::optional<qint64> maxFileBytes;

private:
    support::Daemon m_server;
    const QByteArray m_display;
    std::unique_ptr<support::Daemon> m_process;
};

// Places on the main screen.
constexpr QPoint kSwitch(187, 460);
/// Light only while nothing covers or dims the main screen.
constexpr QPoint kSwitchEdge(187, 441);
constexpr QRect kSwitchFrame(94, 441, 187, 40);
constexpr QPoint kAlertEdge(60, 333);
constexpr QPoint kInstall(120, 362);
constexpr QPoint kShareButton(146, 588);
constexpr QPoint kFeedbackButton(312, 588);

} // namespace e2e
