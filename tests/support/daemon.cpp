#include "support/daemon.h"

#include "support/environment.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <csignal>

namespace support {

Daemon::Daemon(const QString &program, const QStringList &arguments) {
    setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    start(program, arguments);
    EXPECT_TRUE(waitForStarted()) << program.toStdString() << " does not start";
}

Daemon::~Daemon() {
    terminate();
    if (!waitForFinished(5000)) {
        kill();
        waitForFinished();
    }
}

QByteArray Daemon::nextLine() {
    while (!canReadLine() && waitForReadyRead()) {
    }
    return readLine().trimmed();
}

SoundServer::SoundServer()
    : Daemon("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm",
                            "--log-level=info", "--log-target=stderr",
                            "--load=module-sine-source frequency=440", "--load=module-null-sink",
                            "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                                homePath("run/pulse.socket")}) {
    QByteArray log;
    EXPECT_TRUE(waitUntil([&] {
        return log.append(readAllStandardError()).contains("startup complete");
    })) << log.toStdString();
    qputenv("PULSE_SERVER", "unix:" + homePath("run/pulse.socket").toUtf8());
}

} // namespace support
