#include "wechat/metrics/dispatcher.h"

#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/main_thread.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/config_holder.h"
#include "wechat/metrics/wire.h"

#include <condition_variable>

namespace wechat::metrics {
namespace {

/// How long a quit waits for the answer to an upload on its way.
constexpr double kQuitGrace = 3;

void giveUp(const auto &upload) {
    if (!upload.isStored)
        upload.done(false);
}

} // namespace

QString WXMetricsDispatcher::GetCurTime() {
    return platform::currentDateTime().toString("yyyy/MM/dd HH:mm:ss:zzz");
}

WXMetricsDispatcher &WXMetricsDispatcher::getInstance() {
    static auto *dispatcher = new WXMetricsDispatcher;
    return *dispatcher;
}

void WXMetricsDispatcher::sendEvent(const WXMetricsEvent &event, Completion done) {
    if (!done)
        done = [](bool) {};
    const Text text = event.reportableText();
    if (!text)
        return m_queue.post([done] { done(true); });
    WXMetricsDebugLog("Sending event " + *text);
    enqueue({.texts = {*text}, .done = std::move(done)});
}

void WXMetricsDispatcher::send(const QList<WXMetricsStoreEvent> &batch, Completion done) {
    Upload upload{.isStored = true, .done = std::move(done)};
    for (const WXMetricsStoreEvent &event : batch)
        upload.texts.append(event.content);
    enqueue(std::move(upload));
}

struct WXMetricsDispatcher::Exchange {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<platform::Result<platform::HttpResponse>> response;
    platform::HttpTask task;
};

bool WXMetricsDispatcher::nsRequest(const QByteArray &body, QByteArray *responseData) {
    if (responseData)
        responseData->clear();
    WXMetricsDebugLog("Send stat events to access server.");
    if (platform::isMainThread()) {
        WXMetricsDebugLog("Failed to send request for reason:it would wait on the main thread");
        return false;
    }
    auto request = reportRequestFor(body);
    if (!request)
        return false;
    const auto limit = std::chrono::duration<double>(request->timeout);

    const auto exchange = std::make_shared<Exchange>();
    {
        const std::lock_guard lock(m_exchangesMutex);
        if (m_exchangesClosed) {
            WXMetricsDebugLog("Failed to send request for reason:" +
                              platform::urlError(platform::UrlError::Cancelled).description());
            return false;
        }
        m_exchanges.push_back(exchange);
    }
    const platform::HttpTask task =
        platform::sendHttp(std::move(*request), nullptr,
                           [exchange](const platform::Result<platform::HttpResponse> &response) {
                               const std::lock_guard lock(exchange->mutex);
                               if (!exchange->response)
                                   exchange->response = response;
                               exchange->ended.notify_all();
                           });

    platform::Result<platform::HttpResponse> response =
        platform::failure(platform::urlError(platform::UrlError::TimedOut));
    {
        std::unique_lock lock(exchange->mutex);
        exchange->task = task;
        if (exchange->ended.wait_for(lock, limit, [&] { return exchange->response.has_value(); }))
            response = *exchange->response;
        else
            exchange->response = response;
    }
    task.cancel();
    {
        const std::lock_guard lock(m_exchangesMutex);
        std::erase(m_exchanges, exchange);
    }

    if (responseData && response && response->status == 200)
        *responseData = answerBody(*response);
    return acceptedAnswer(response).has_value();
}

void WXMetricsDispatcher::close(std::function<void()> closed) {
    {
        const std::lock_guard lock(m_exchangesMutex);
        m_exchangesClosed = true;
        for (const auto &exchange : m_exchanges) {
            const std::lock_guard ending(exchange->mutex);
            if (!exchange->response)
                exchange->response =
                    platform::failure(platform::urlError(platform::UrlError::Cancelled));
            exchange->task.cancel();
            exchange->ended.notify_all();
        }
    }
    m_queue.run([this, &closed] {
        m_closed = true;
        m_whenClosed = std::move(closed);
        // Only the first has left.
        while (m_uploads.size() > 1) {
            giveUp(m_uploads.back());
            m_uploads.pop_back();
        }
        if (m_uploads.empty())
            return finishClosing();
        m_releaseQuit = platform::holdQuit(kQuitGrace, [this] {
            m_queue.post([this] {
                m_task.cancel();
                giveUpAll();
                finishClosing();
            });
        });
    });
}

void WXMetricsDispatcher::enqueue(Upload upload) {
    m_queue.post([this, upload = std::move(upload)] {
        if (m_closed)
            return giveUp(upload);
        m_uploads.push_back(upload);
        if (m_uploads.size() == 1)
            startFirst();
    });
}

void WXMetricsDispatcher::startFirst() {
    WXMetricsDebugLog("Send stat events to access server.");
    auto request = reportRequest(m_uploads.front().texts);
    // Nothing is sent, and the upload fails as if the service had refused it.
    if (!request)
        return m_queue.post([this] { finishFirst(std::nullopt); });
    m_task = platform::sendHttp(std::move(*request), nullptr,
                                [this](const platform::Result<platform::HttpResponse> &response) {
                                    m_queue.post([this, response] {
                                        if (!m_uploads.empty())
                                            finishFirst(acceptedAnswer(response));
                                    });
                                });
}

void WXMetricsDispatcher::finishFirst(const std::optional<QVariantMap> &answer) {
    // Given up at quit.
    if (m_uploads.empty())
        return;
    const Completion done = std::move(m_uploads.front().done);
    m_uploads.pop_front();
    if (answer)
        WXMetricsDebugLog("Send stat request success");
    done(answer.has_value());
    if (answer)
        WXMetricsDataConfigHolder::getInstance().updateOnlineConfig(*answer);
    if (m_closed)
        finishClosing();
    else if (!m_uploads.empty())
        startFirst();
}

void WXMetricsDispatcher::giveUpAll() {
    for (const Upload &upload : std::exchange(m_uploads, {}))
        giveUp(upload);
}

void WXMetricsDispatcher::finishClosing() {
    if (const auto release = std::exchange(m_releaseQuit, {}))
        release();
    if (const auto closed = std::exchange(m_whenClosed, {}))
        closed();
}

} // namespace wechat::metrics
