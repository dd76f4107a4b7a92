#pragma once

#include "platform/net/http.h"
#include "platform/serial_queue.h"
#include "wechat/metrics/events.h"

#include <deque>

namespace wechat::metrics {

/// Uploads events, one request at a time, and passes on the configurations in the answers. It does
/// not retry. Any thread; completions run on its queue.
class WXMetricsDispatcher {
public:
    using Completion = std::function<void(bool accepted)>;

    static WXMetricsDispatcher &getInstance();

    /// An event that may not be sent is dropped, and counts as accepted.
    void sendEvent(const WXMetricsEvent &event, Completion done = {});
    void send(const QList<WXMetricsStoreEvent> &batch, Completion done);

    /// At quit, when no answer can be waited for: single events that are still on their way fail,
    /// so that they get stored. Batches are never answered, as they are stored already.
    void close();

private:
    struct Upload {
        QStringList texts;
        bool isStored = false;
        Completion done;
    };

    WXMetricsDispatcher() = default;

    void enqueue(Upload upload);
    void startFirst();
    void finishFirst(const platform::Result<platform::HttpResponse> &response);
    void giveUpAll();

    /// The first is in flight. These belong to the queue, which never waits for the network.
    std::deque<Upload> m_uploads;
    platform::HttpTask m_task;
    bool m_closed = false;
    platform::SerialQueue m_queue{"HttpDispatcher"};
};

} // namespace wechat::metrics
