#pragma once

#include "platform/storage/pasteboard.h"
#include "platform/weak.h"
#include "weibo/transport/host_app.h"

#include <memory>

/// The roots of what the application and the Weibo application send each other. An object travels
/// on a pasteboard, and a URL with its id tells the other side to look. Main thread.
namespace weibo {

/// The Weibo application may answer with other values too.
enum class WBStatusCode : qint64 {
    Success = 0,
    UserCancel = -1,
    AuthDeny = -3,
    UserCancelInstall = -4,
    /// One of the client's own pages failed.
    PageFailed = -8,
    Unsupported = -99
};

/// While one lives, each pasteboard that the transport looks at is read and parsed once, and again
/// only after it has changed: handling one URL looks at the same board several times, and a board
/// may hold a whole picture. The current thread's only.
class PasteboardReading {
public:
    PasteboardReading();
    ~PasteboardReading();
    Q_DISABLE_COPY_MOVE(PasteboardReading)

    struct Contents;
    /// The board's items by type; of two of a kind the later one counts.
    static std::shared_ptr<const Contents> contents(const platform::Pasteboard &board);

private:
    platform::PasteboardChanges m_changes;
    QHash<QString, std::shared_ptr<const Contents>> *m_boards;
    PasteboardReading *m_outer;
};

class WBDataTransferObject {
public:
    virtual ~WBDataTransferObject() = default;

    bool shouldOpenWeiboAppInstallPageIfNotInstalled = true;
    std::optional<WeiboHostApp> app;
    Text sdkVersion;

    /// The name under which the other side knows the class.
    virtual QString className() const = 0;
    /// "request" or "response".
    virtual QString transferType() const = 0;
    /// A new object has a UUID.
    virtual Text objectID() const = 0;
    virtual void setObjectID(const Text &id) = 0;

    /// An object that has none takes that of its pasteboard, while that holds this very object.
    const std::optional<QVariantMap> &userInfo() const;
    void setUserInfo(std::optional<QVariantMap> userInfo) { m_userInfo = std::move(userInfo); }

    virtual bool canBeSent() const { return false; }
    virtual bool canBeReceived() const { return false; }
    virtual Complaint validate() const { return std::nullopt; }
    Complaint validateUserInfo() const;
    Complaint validateBeforeSend() const;
    Complaint validateAfterReceive() const;

    void storeToDictionary(QVariantMap &dictionary) const;
    void loadFromDictionary(const QVariantMap &dictionary);

    QString pasteboardName() const;
    QList<platform::Pasteboard::Item> transferObjectsForPasteboard() const;
    /// Leaves a shared pasteboard alone once it holds something else.
    virtual void removeFromPasteboard() const;

    /// The URLs that tell the Weibo application, or the application with that key, to read it.
    platform::RawUrl openWeiboAppScheme() const;
    platform::RawUrl open3rdAppSchemeWithAppKey(const QString &appKey) const;
    /// The same for the object of that id on this object's side.
    platform::RawUrl openWeiboAppSchemeWithID(const QString &id) const;
    platform::RawUrl open3rdAppSchemeWithID(const QString &id, const QString &appKey) const;

protected:
    WBDataTransferObject();

    /// Names the fields that cross over. Each class calls its base first.
    virtual void codeFields(const FieldCoder &code) = 0;
    virtual bool needsValidation() const { return true; }
    /// The id that the object was made with, until it has been written to a pasteboard.
    const Text &unpublishedID() const { return m_unpublishedID; }

private:
    Complaint validateIf(bool allowed, const QString &refusal) const;
    platform::RawUrl urlOn(const QString &scheme, const QString &id) const;

    mutable std::optional<QVariantMap> m_userInfo;
    mutable Text m_unpublishedID;
};

class WBBaseResponse : public WBDataTransferObject {
public:
    Text requestID;
    Text responseID = unpublishedID();
    WBStatusCode statusCode = WBStatusCode::Success;
    /// The `userInfo` of the request that this answers.
    std::optional<QVariantMap> requestUserInfo;

    QString className() const override { return "WBBaseResponse"; }
    QString transferType() const final { return "response"; }
    Text objectID() const final { return responseID; }
    void setObjectID(const Text &id) final { responseID = id; }
    /// Whether it would log a user in.
    virtual bool carriesToken() const { return false; }
    /// Removes its request too.
    void removeFromPasteboard() const final;

    /// Null unless the dictionary names a class of responses.
    static std::shared_ptr<WBBaseResponse>
    mappedObjectWithDictionary(const QVariantMap &dictionary);
    static QString pasteboardNameWithID(const QString &id);
    /// Null unless the pasteboard holds a response with this id. One of an unknown class reads as a
    /// plain response, which cannot be received.
    static std::shared_ptr<WBBaseResponse> objectFromPasteboardWithID(const QString &id);
    static void removeFromPasteboardWithID(const QString &id);

protected:
    void codeFields(const FieldCoder &code) override;
    /// A failure has none of the fields that a success must have.
    bool needsValidation() const final { return statusCode == WBStatusCode::Success; }
};

/// Whatever a caller wants to find again on its request. The client never calls it.
class WeiboClientRequestDelegate : public platform::WeaklyHeld {};

class WBBaseRequest : public WBDataTransferObject {
public:
    Text requestID = unpublishedID();
    platform::Weak<WeiboClientRequestDelegate> delegate;

    QString className() const override { return "WBBaseRequest"; }
    QString transferType() const final { return "request"; }
    Text objectID() const final { return requestID; }
    void setObjectID(const Text &id) final { requestID = id; }
    virtual bool canHandleByWeiboClientApp() const { return true; }

    /// A response of the class that belongs to this request, which names it.
    std::shared_ptr<WBBaseResponse> makeResponse(WBStatusCode statusCode) const;
    /// Whether the response is of that class, and from the same application.
    bool canAssociateWithResponse(const WBBaseResponse &response) const;

    /// As those of a response.
    static std::shared_ptr<WBBaseRequest> mappedObjectWithDictionary(const QVariantMap &dictionary);
    static QString pasteboardNameWithID(const QString &id);
    static std::shared_ptr<WBBaseRequest> objectFromPasteboardWithID(const QString &id);
    static void removeFromPasteboardWithID(const QString &id);

    /// A class of responses: how to make one, and whether a response is of it.
    struct ResponseClass {
        std::shared_ptr<WBBaseResponse> (*make)();
        bool (*includes)(const WBBaseResponse *);
    };
    /// The class of the responses that answer this request.
    virtual ResponseClass associateResponseClass() const { return responseClass<WBBaseResponse>(); }

protected:
    template <typename T>
    static ResponseClass responseClass() {
        return {[]() -> std::shared_ptr<WBBaseResponse> { return std::make_shared<T>(); },
                [](const WBBaseResponse *response) { return !!dynamic_cast<const T *>(response); }};
    }

    void codeFields(const FieldCoder &code) override;
};

} // namespace weibo
