#pragma once

#include <QProcess>

namespace support {

/// A program that runs beside the test, and ends with this object or with the test's process.
class Daemon : public QProcess {
public:
    Daemon(const QString &program, const QStringList &arguments);
    ~Daemon() override;

    /// The next line of its standard output; empty if none comes.
    QByteArray nextLine();
};

/// A PulseAudio server of the temporary home. Its microphone hears a tone of 440 Hz, and its
/// speaker plays to nobody. Make it before the media devices are first used.
class SoundServer : public Daemon {
public:
    SoundServer();
};

} // namespace support
