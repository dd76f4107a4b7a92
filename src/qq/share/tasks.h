#pragma once

#include "platform/clock.h"
#include "qq/net/tencent_request.h"
#include "qq/share/message.h"
#include "qq/share/requests.h"

#include <QImage>

namespace qq {

/// Work that needs the network. Tasks run one at a time, in the order they were posted, on the main
/// thread.
class QQApiTask : public QObject {
public:
    /// Returns before the task starts. The task is destroyed once it has finished.
    static void postOnMainThread(std::unique_ptr<QQApiTask> task);
    /// A task is not stopped once posted: this does nothing.
    void cancel() {}
    /// The task's work, which the queue starts in its turn. Run by hand, it holds up no other.
    virtual void main() = 0;

protected:
    /// Makes way for the next task, if this one is at the head of the queue. Every `main` must
    /// lead here.
    void finish();

private:
    static void startFirst();
};

/// Sees to a link's preview for at most five seconds, and then sends the share, once, with whatever
/// it has.
class QQApiPreviewTask : public QQApiTask {
public:
    explicit QQApiPreviewTask(std::shared_ptr<QQApiMessage> message);

    /// The message whose preview this sees to; null once the share has gone.
    const std::shared_ptr<QQApiMessage> &urlMsg() const { return m_message; }
    /// Before the task runs: the message that it sees to instead.
    void setUrlMsg(std::shared_ptr<QQApiMessage> message) { m_message = std::move(message); }
    /// The exchange on its way, if any.
    const std::shared_ptr<TencentRequest> &request() const { return m_request; }

    /// Drops the exchange, and sends the share with what it has.
    void onTimeout();
    /// Sends the share, marked as seen to, once; after that nothing.
    void resendShareMessage();

protected:
    /// Null when the message holds no link, or has been sent.
    QQApiURLObject *link() const;
    void request(QVariantMap params, const QString &method, const QString &url,
                 TencentRequestDelegate delegate);

private:
    std::shared_ptr<QQApiMessage> m_message;
    std::shared_ptr<TencentRequestDelegate> m_requestDelegate;
    std::shared_ptr<TencentRequest> m_request;
    platform::Timer m_timeout;
};

/// Fetches a preview of which only the address is known.
class QQApiTaskDownloadURLObjectPreviewData : public QQApiPreviewTask {
public:
    using QQApiPreviewTask::QQApiPreviewTask;

    void main() override;
};

/// Uploads a thumbnail of the preview, and gives the link its address.
class QQApiTaskUploadURLObjectPreviewData : public QQApiPreviewTask {
public:
    using QQApiPreviewTask::QQApiPreviewTask;

    void main() override;
};

/// Asks which QQ numbers are online. A failure tells the delegate nothing.
class QQApiTaskGetQQUinOnlineStatues : public QQApiTask {
public:
    QQApiTaskGetQQUinOnlineStatues(QStringList uins, std::weak_ptr<QQShareClientDelegate> delegate);

    const QStringList &QQUins() const { return m_uins; }
    const std::weak_ptr<QQShareClientDelegate> &delegate() const { return m_delegate; }
    /// Before the task runs.
    void setQQUins(QStringList uins) { m_uins = std::move(uins); }
    void setDelegate(std::weak_ptr<QQShareClientDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    void main() override;

private:
    QStringList m_uins;
    std::weak_ptr<QQShareClientDelegate> m_delegate;
};

/// The middle of the image with its shorter side fitted to `limit`, in pixels. It is never
/// enlarged.
QImage thumbnail(const QImage &image, QSize limit);

} // namespace qq
