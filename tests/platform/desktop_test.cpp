// The seams to the real desktop, each tried once against the real service.

#include "platform/modules/media.h"
#include "platform/net/network_state.h"
#include "platform/net/reachability.h"
#include "platform/net/url_opening.h"
#include "platform/storage/files.h"
#include "platform/storage/keychain.h"
#include "support/companion.h"
#include "support/daemon.h"
#include "support/environment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

#include <gmock/gmock.h>

namespace platform {
namespace {

using namespace support;

/// Whether this process has a file mapped whose path contains `name`, such as a library.
bool isMapped(const QByteArray &name) {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

/// A bus that starts no services by itself, named in the environment variable `variable`.
class PrivateBus : public Daemon {
public:
    explicit PrivateBus(const char *variable)
        : Daemon("dbus-daemon",
                 {"--nofork", "--print-address", "--config-file=" + writeConfiguration()}) {
        qputenv(variable, m_address);
    }

    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, "test"); }

    bool waitFor(const QString &service) const {
        return waitUntil(
            [&] { return connection().interface()->isServiceRegistered(service).value(); });
    }

private:
    static QString writeConfiguration() {
        const QString text =
            "<busconfig><listen>unix:path=%1</listen><policy context='default'>"
            "<allow own='*'/><allow send_destination='*'/><allow receive_sender='*'/>"
            "</policy></busconfig>";
        EXPECT_TRUE(writeFile(homePath("bus.conf"), text.arg(homePath("run/bus")).toUtf8()));
        return homePath("bus.conf");
    }

    const QByteArray m_address = nextLine();
};

TEST(Desktop, NetworkManagerGivesTheLastAccessPointsBytesAndItsChanges) {
    const QString service = "org.freedesktop.NetworkManager";
    const PrivateBus bus("DBUS_SYSTEM_BUS_ADDRESS");
    const Daemon manager("/usr/bin/python3",
                         {"-m", "dbusmock", "--system", "--template", "networkmanager"});
    ASSERT_TRUE(bus.waitFor(service));
    const auto call = [&](const QString &path, const QString &interface, const QString &method,
                          const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus.connection().call(message);
        EXPECT_EQ(reply.errorMessage(), "");
        return reply.arguments().value(0).toString();
    };
    const auto mock = std::bind_front(call, "/org/freedesktop", "org.freedesktop.DBus.Mock");
    const auto change = [&](const QString &path, const QString &interface, const QString &name,
                            const QVariant &value) {
        call(path, "org.freedesktop.DBus.Properties", "Set",
             {service + interface, name, QVariant::fromValue(QDBusVariant(value))});
    };
    QStringList devices;
    for (const auto &[name, ssid] : {std::pair{"wlan0", "First"},
                                     {"wlan1", "\xFF"
                                               "Cafe"}}) {
        devices.append(mock("AddWiFiDevice", QVariantList{name, name, 100}));
        const QString point =
            mock("AddAccessPoint",
                 QVariantList{devices.last(), QString(name) + "ap", "x", "00:23:F8:7E:12:BB", 2U,
                              2425U, 5400U, QVariant::fromValue(uchar(80)), 0U});
        change(point, ".AccessPoint", "Ssid", QByteArray(ssid));
        call(devices.last(), "org.freedesktop.DBus.Mock", "AddProperty",
             {service + ".Device.Wireless", "ActiveAccessPoint",
              QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(point))))});
    }

    set("device/network", "auto");
    ASSERT_TRUE(currentWifi());
    EXPECT_EQ(currentWifi()->ssid, "\xFF"
                                   "Cafe");
    Reachability internet = Reachability::forInternetConnection();
    EXPECT_EQ(internet.currentReachabilityStatus(), NetworkStatus::Wifi);

    std::optional<ReachabilityFlags> announced;
    internet.startNotifier([&](ReachabilityFlags flags) { announced = flags; });
    for (const QString &device : devices)
        change(device, ".Device", "State", 30U);
    ASSERT_TRUE(waitUntil([&] { return announced.has_value(); }));
    EXPECT_EQ(announced, ReachabilityFlags());
    EXPECT_FALSE(currentWifi());
}

TEST(Desktop, TheKeyringKeepsSecretsOutOfOurFiles) {
    const PrivateBus bus("DBUS_SESSION_BUS_ADDRESS");
    Daemon keyring("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    keyring.write("password");
    keyring.closeWriteChannel();
    ASSERT_TRUE(bus.waitFor("org.freedesktop.secrets"));

    const QByteArray secret("to\0ken", 6);
    ASSERT_TRUE(writeSecret("service", "account", "older"));
    ASSERT_TRUE(writeSecret("service", "account", secret));
    EXPECT_EQ(readSecret("service", "account").value(), secret);
    EXPECT_FALSE(QFile::exists(dataDirectory() + "/keychain.plist"));
    EXPECT_EQ(secretNames().value(), QList<SecretName>({{"service", "account"}}));
    ASSERT_TRUE(removeSecret("service", "account"));
    EXPECT_EQ(readSecret("service", "account", WhenLocked::Fail).value(), std::nullopt);

    QDBusMessage lock =
        QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                       "org.freedesktop.Secret.Service", "Lock");
    lock << QVariant::fromValue(
        QList{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
    ASSERT_EQ(bus.connection().call(lock).errorMessage(), "");
    EXPECT_EQ(writeSecret("service", "account", secret, WhenLocked::Fail).error().description(),
              "The keyring is locked.");
}

TEST(Desktop, WithoutASecretServiceTheKeychainKeepsToItsFileAndLeavesGiosBusAlone) {
    // A bus on which nothing provides the service; without the bus, the same.
    const PrivateBus bus("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray secret("to\0ken", 6);
    ASSERT_TRUE(writeSecret("service", "account", secret));
    EXPECT_EQ(readSecret("service", "account", WhenLocked::Fail).value(), secret);
    EXPECT_TRUE(QFile::exists(dataDirectory() + "/keychain.plist"));
    // libsecret and GIO's bus machinery, which would have been loaded only to find no service.
    EXPECT_FALSE(isMapped("/libgio-"));
    EXPECT_FALSE(isMapped("/libsecret-"));
}

TEST(Desktop, AUrlReachesItsHandlerUnchangedAndOurOwnComesBack) {
    const DesktopCompanion peer("peer", {"mqqOpensdkSSoLogin"});
    const RawUrl url("mqqOpensdkSSoLogin://SSoLogin=Host-/%7e?a=$(touch x);'\"+/%2f");
    EXPECT_FALSE(canOpenUrl(RawUrl("weixin://")));
    ASSERT_TRUE(canOpenUrl(url));
    // Asking loads nothing of what launching needs.
    EXPECT_FALSE(isMapped("/desktop_module"));
    ASSERT_TRUE(openUrl(url));
    ASSERT_TRUE(waitUntil([&] { return !peer.opened().isEmpty(); }));
    EXPECT_EQ(peer.opened(), QStringList(url.text()));

    QStringList delivered;
    setIncomingUrlHandler([&](const RawUrl &incoming, const QString &) {
        delivered.append(incoming.text());
        return true;
    });
    EXPECT_TRUE(openUrl(RawUrl("QQ41DC00CA://Answer")));
    EXPECT_TRUE(delivered.isEmpty());
    settle();
    EXPECT_EQ(delivered, QStringList("QQ41DC00CA://Answer"));
}

TEST(Desktop, TheMicrophoneHearsAToneAndTheSpeakerFinishes) {
    const SoundServer server;
    media::Devices *devices = mediaDevices();
    ASSERT_NE(devices, nullptr);
    QByteArray heard;
    auto recording = devices->record({}, [&](const QByteArray &samples) { heard += samples; });
    ASSERT_NE(recording, nullptr);
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= 32'000; }));
    recording.reset();

    const auto *samples = reinterpret_cast<const qint16 *>(heard.constData());
    int rises = 0;
    for (int i = 1; i < 16'000; ++i)
        rises += samples[i - 1] < 0 && samples[i] >= 0;
    EXPECT_NEAR(rises, 440, 40);

    std::unique_ptr<media::Stream> playback;
    playback = devices->play({}, heard.left(6400), [&] { playback.reset(); });
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !playback; }));
}

} // namespace
} // namespace platform
