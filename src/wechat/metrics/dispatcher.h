#pragma once

#include "platform/net/http.h"
#include "platform/serial_queue.h"
#include "wechat/metrics/events.h"
#include "wechat/metrics/speed_test.h"

#include <deque>
#include <mutex>
#include <vector>

namespace wechat::metrics {

/// Uploads events, one request at a time, and passes on the configurations in the answers. It does
/// not retry. Any thread; completions run on its queue.
class WXMetricsDispatcher {
public:
    using Completion = std::function<void(bool accepted)>;

    static WXMetricsDispatcher &getInstance();

    /// The local time as "yyyy/MM/dd HH:mm:ss:SSS".
    static QString GetCurTime();

    /// The speed test that the service can ask for, which needs no upload of its own.
    static void taSocket(const QString &url, std::function<void(const WXMetricsTestSpeed &)> done) {
        metrics::taSocket(url, std::move(done));
    }
    static QStringList splitSpeedString(const QString &targets) {
        return metrics::splitSpeedString(targets);
    }
    static void speedTest(const QString &targets, std::function<void()> done) {
        metrics::speedTest(targets, std::move(done));
    }

    /// An event that may not be sent is dropped, and counts as accepted.
    void sendEvent(const WXMetricsEvent &event, Completion done = {});
    void send(const QList<WXMetricsStoreEvent> &batch, Completion done);

    /// One exchange that waits for its answer, for a caller on a thread of its own: the answer
    /// comes through the main thread, so there it fails at once. `body` is the JSON text of an
    /// array of events; `responseData`, if given, receives the decrypted body of a 200 answer that
    /// has one, and is emptied otherwise. True if the service accepted the report. The wait ends
    /// at the request's time-out, and at `close`, which fails what is waiting.
    bool nsRequest(const QByteArray &body, QByteArray *responseData = nullptr);

    /// At quit. The upload on its way may still be answered, for a few seconds: the service may
    /// have counted it, and must not be sent it again. The others, and that one if no answer comes,
    /// are given up: a single event fails, so that it gets stored, and a batch is not answered, as
    /// its rows are stored already and wait again from the next launch. `closed` runs on the queue
    /// once nothing is on its way.
    void close(std::function<void()> closed = {});

private:
    struct Upload {
        QStringList texts;
        bool isStored = false;
        Completion done;
    };

    struct Exchange;

    WXMetricsDispatcher() = default;

    void enqueue(Upload upload);
    void startFirst();
    void finishFirst(const std::optional<QVariantMap> &answer);
    void giveUpAll();
    void finishClosing();

    /// The first is in flight. These belong to the queue, which never waits for the network.
    std::deque<Upload> m_uploads;
    platform::HttpTask m_task;
    bool m_closed = false;
    std::function<void()> m_whenClosed;
    std::function<void()> m_releaseQuit;
    platform::SerialQueue m_queue{"HttpDispatcher"};

    /// The waiting exchanges, which any thread may start.
    std::mutex m_exchangesMutex;
    std::vector<std::shared_ptr<Exchange>> m_exchanges;
    bool m_exchangesClosed = false;
};

} // namespace wechat::metrics
