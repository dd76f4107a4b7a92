#include "wechat/metrics/speed_test.h"

#include "platform/clock.h"
#include "platform/data/raw_url.h"
#include "platform/main_thread.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/wire.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <cmath>

namespace wechat::metrics {
namespace {

constexpr double kLookUpLimit = 10;
constexpr int kDefaultPort = 80;

/// The test of one host. It belongs to the application until it has finished.
class Probe : public QObject {
    Q_OBJECT

public:
    Probe(const platform::RawUrl &url, std::function<void(const WXMetricsTestSpeed &)> done)
        : QObject(QCoreApplication::instance()), m_result{url.host(),
                                                          url.port().value_or(kDefaultPort)},
          m_done(std::move(done)) {
        platform::callLater(this, [this] { lookUp(); });
    }

private:
    void lookUp() {
        m_startDate = qint64(platform::now());
        m_startTime = platform::monotonicSeconds();
        // Given an address, Qt would look its name up.
        if (const QHostAddress address(m_result.dm); !address.isNull())
            return connectToFirst({address});
        if (m_result.dm.isEmpty() || platform::isPlaceholderHost(m_result.dm))
            return finish();
        m_deadline.start(kLookUpLimit, [this] { finish(); });
        // Qt 6.4 leaks a function object given here, so the slot goes by its name.
        QHostInfo::lookupHost(m_result.dm, this, SLOT(lookedUp(QHostInfo)));
    }

    Q_SLOT void lookedUp(const QHostInfo &host) {
        if (!m_deadline.isActive())
            return;
        m_deadline.stop();
        connectToFirst(host.addresses());
    }

    void connectToFirst(const QList<QHostAddress> &addresses) {
        const auto address =
            std::ranges::find(addresses, QAbstractSocket::IPv4Protocol, &QHostAddress::protocol);
        if (address == addresses.end() || !std::in_range<quint16>(m_result.pt))
            return finish();
        connect(&m_socket, &QTcpSocket::connected, this, [this] {
            const auto milliseconds =
                std::llround((platform::monotonicSeconds() - m_startTime) * 1000);
            m_result.connection = {m_socket.peerAddress().toString(), m_startDate,
                                   milliseconds / 10};
            WXMetricsDebugLog("test finished");
            finish();
        });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
            WXMetricsDebugLog("errorInfo socket.  >> Failed to connect to " + m_result.dm + ":" +
                              QString::number(m_result.pt));
            finish();
        });
        m_socket.setProxy(QNetworkProxy::NoProxy);
        m_socket.connectToHost(*address, quint16(m_result.pt));
    }

    void finish() {
        m_socket.disconnect(this);
        m_socket.abort();
        deleteLater();
        m_done(m_result);
    }

    WXMetricsTestSpeed m_result;
    std::function<void(const WXMetricsTestSpeed &)> m_done;
    qint64 m_startDate = 0;
    double m_startTime = 0;
    platform::Timer m_deadline;
    QTcpSocket m_socket;
};

void recordResults(const QStringList &results) {
    WXMetricsDebugLog("speed test finished");
    const Text network = WXMetricsHelper::networkKind();
    const Text carrier = WXMetricsHelper::getEnv().mccmnc;
    WXMetricsConfig::update([&](WXMetricsConfig &config) {
        config.sp = "[" + results.join(',') + "]";
        if (network)
            config.cn = network;
        if (carrier)
            config.op = carrier;
    });
}

void testRemaining(const QStringList &urls, const QStringList &results,
                   const std::function<void()> &done) {
    if (results.size() == urls.size()) {
        recordResults(results);
        return done();
    }
    taSocket(urls[results.size()], [=](const WXMetricsTestSpeed &result) {
        testRemaining(urls, results + QStringList{result.toJsonString()}, done);
    });
}

} // namespace

QString WXMetricsTestSpeed::toJsonString() const {
    QVariantMap members{{"dm", dm}, {"pt", pt}, {"st", connection ? 0 : -1}};
    if (connection)
        members.insert({{"rip", connection->rip}, {"ts", connection->ts}, {"tm", connection->tm}});
    return getJson(members);
}

QString WXMetricsTestSpeed::description() const {
    const QString outcome = connection ? QString("rip:%1 , st:0 , ts:%2 , tm:%3 ")
                                             .arg(connection->rip)
                                             .arg(connection->ts)
                                             .arg(connection->tm)
                                       : QString("rip:(null) , st:-1 , ts:(null) , tm:(null) ");
    return "MetricsTestSpeed info is dm:" + dm + " , pt:" + QString::number(pt) + " , " + outcome;
}

QStringList splitSpeedString(const QString &targets) {
    QStringList urls;
    for (QString target : targets.split(';', Qt::SkipEmptyParts))
        urls.append("http://" + target.replace(',', ':'));
    return urls;
}

void taSocket(const QString &url, std::function<void(const WXMetricsTestSpeed &)> done) {
    new Probe(platform::RawUrl(url), std::move(done));
}

void speedTest(const QString &targets, std::function<void()> done) {
    testRemaining(splitSpeedString(targets), {}, done);
}

} // namespace wechat::metrics

#include "speed_test.moc"
