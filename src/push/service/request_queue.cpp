#include "push/service/request_queue.h"

#include "platform/data/text.h"
#include "platform/main_thread.h"

namespace push {
namespace {

Reply replyOf(const platform::Result<platform::HttpResponse> &response) {
    if (!response)
        return {{}, response.error()};
    Reply reply =
        PushTools::handleResponeString(platform::decodeUtf8(response->body).value_or(QString()));
    // The service may accept a request with JSON of any shape. A gateway's error page in JSON must
    // not pass for that.
    const bool isUnexpected =
        reply.error && reply.error->code == qint64(ErrorType::UnexpectedReply);
    if (isUnexpected && reply.result.isValid() && response->isSuccess())
        reply.error.reset();
    return reply;
}

} // namespace

RequestQueue &RequestQueue::shared() {
    static auto &queue = *new RequestQueue;
    return queue;
}

void RequestQueue::add(Job job) {
    m_jobs.push_back(std::move(job));
    platform::callLater([this] { startNext(); });
}

void RequestQueue::cancelAll() {
    if (const auto task = std::exchange(m_task, std::nullopt))
        task->abandon();
    for (const Job &job : std::exchange(m_jobs, {}))
        job.done({{}, platform::urlError(platform::UrlError::Cancelled)});
}

void RequestQueue::startNext() {
    if (m_task || m_jobs.empty())
        return;
    auto request = m_jobs.front().prepare();
    if (!request)
        return finish({{}, PushTools::errorWithType(ErrorType::BadArgument)});
    m_task = platform::sendHttp(std::move(*request), nullptr,
                                [this](const auto &response) { finish(replyOf(response)); });
}

void RequestQueue::finish(const Reply &reply) {
    const Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_task.reset();
    job.done(reply);
    platform::callLater([this] { startNext(); });
}

} // namespace push
