#pragma once

#include "platform/net/http.h"
#include "qq/core/url_text.h"

namespace qq {

struct QQOpenUploadDelegate {
    /// "data" is the server's answer, or "retcode", "msg" and "httpcode" for a failure. "context"
    /// is the option of that name.
    std::function<void(const QVariantMap &result)> onQQOpenUploadResult;
};

/// Uploads the picture of a share on behalf of the web share page. Main thread.
class QQOpenUpload {
public:
    static QQOpenUpload &instance();

    /// 1, 2, ... for the life of the process.
    quint32 getUploadID() { return m_nextUploadId++; }

    /// Compresses `uploadImageData` and sends it, in place of an upload that is still running.
    void postUploadImage();
    /// Ends the upload, and forgets the picture's bytes, the options and the delegate.
    void cancelUpload();

    // The steps of an upload.

    /// Readies a new upload: its status counts as 200 until the server gives one.
    void resetPost();
    static bool isGif(const QByteArray &bytes);
    /// A GIF, and what is no picture, stays as it is; anything else becomes a JPEG.
    QByteArray compressImage() const;
    /// The form's fields apart from the picture.
    Query prePareParams() const;
    QString getUploadCGIBaseURL() const;
    int getTimeoutValue() const;
    /// The fields, then `uploadImageData` as the file.
    QByteArray packPostBody(const Query &fields) const;
    /// Sends `uploadImageData` as it stands, in place of an upload that is still running.
    void httpPost();
    /// What the delegate is told of a failure, which is also counted.
    QVariantMap getResultDict(qint64 code, const QString &message) const;

    Bytes uploadImageData;
    /// Where the picture is to be fetched from when there are no bytes.
    Url uploadImageUrl;
    Text accessToken;
    Text openId;
    Text appId;
    /// The page's options: "url", "timeout", "quality", "upload_opts" and "context".
    Query uploadDict;
    std::weak_ptr<QQOpenUploadDelegate> uploadDelegate;

private:
    QQOpenUpload() = default;

    void finish(const platform::Result<platform::HttpResponse> &response);
    void fail(qint64 code, const QString &message);
    QVariantMap result(const QVariant &data) const;

    quint32 m_nextUploadId = 1;
    int m_httpCode = 200;
    platform::HttpTask m_connection;
};

} // namespace qq
