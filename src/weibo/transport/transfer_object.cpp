#include "weibo/transport/transfer_object.h"

#include "platform/data/digest.h"
#include "platform/random.h"
#include "weibo/weibo_client.h"

namespace weibo {
namespace {

using platform::Pasteboard;
using platform::valueAs;

constexpr qsizetype kMaxUserInfoBytes = 10 << 20;

const QString kObjectItem = "transferObject";
const QString kUserInfoItem = "userInfo";
const QString kAppItem = "app";
const QString kVersionItem = "sdkVersion";

template <typename Base, typename... Classes>
std::shared_ptr<Base> mapToOneOf(const QVariantMap &dictionary) {
    const Text name = valueAs<QString>(dictionary.value(kClassKey));
    const std::shared_ptr<Base> candidates[] = {std::make_shared<Base>(),
                                                std::make_shared<Classes>()...};
    for (const std::shared_ptr<Base> &object : candidates) {
        if (object->className() == name) {
            object->loadFromDictionary(dictionary);
            return object;
        }
    }
    return nullptr;
}

QString boardName(const QString &transferType, const QString &id) {
    return "weibosdk_" + transferType + '_' + platform::md5Hex(id.toUtf8()).toUpper();
}

thread_local PasteboardReading *t_reading = nullptr;

/// Every message carries the record of this application, icon and all, which hardly ever changes.
std::optional<QByteArray> archivedApp(const QVariantMap &dictionary) {
    thread_local QVariantMap t_dictionary;
    thread_local std::optional<QByteArray> t_archive;
    if (!t_archive || t_dictionary != dictionary) {
        t_archive = platform::archive(dictionary);
        t_dictionary = dictionary;
    }
    return t_archive;
}

} // namespace

struct PasteboardReading::Contents {
    Contents() = default;
    explicit Contents(const Pasteboard &board) {
        for (const Pasteboard::Item &item : board.items())
            m_items.insert(item);
    }

    std::optional<QVariantMap> dictionary(const QString &item) const {
        if (!m_dictionaries.contains(item))
            m_dictionaries.insert(item, unarchiveDictionary(m_items.value(item)));
        return m_dictionaries.value(item);
    }

    Text version() const {
        return m_items.contains(kVersionItem) ? platform::decodeUtf8(m_items.value(kVersionItem))
                                              : std::nullopt;
    }

    bool holds(const QString &id) const {
        const QVariantMap object = dictionary(kObjectItem).value_or(QVariantMap());
        return valueAs<QString>(object.value("responseID", object.value("requestID"))) == id;
    }

private:
    Pasteboard::Item m_items;
    mutable QHash<QString, std::optional<QVariantMap>> m_dictionaries;
};

PasteboardReading::PasteboardReading()
    : m_boards(new QHash<QString, std::shared_ptr<const Contents>>),
      m_outer(std::exchange(t_reading, this)) {}

PasteboardReading::~PasteboardReading() {
    t_reading = m_outer;
    delete m_boards;
}

std::shared_ptr<const PasteboardReading::Contents>
PasteboardReading::contents(const Pasteboard &board) {
    if (!t_reading)
        return std::make_shared<const Contents>(board);
    // Asked before reading: a change while it is read shows at the next look.
    const bool changed = t_reading->m_changes.takeChanged(board);
    std::shared_ptr<const Contents> &cached = (*t_reading->m_boards)[board.path()];
    if (!cached || changed)
        cached = std::make_shared<const Contents>(board);
    return cached;
}

namespace {

using Contents = PasteboardReading::Contents;

std::shared_ptr<const Contents> contentsOf(const QString &name) {
    return PasteboardReading::contents(WeiboClient::pasteboardWithName(name));
}

void removeObject(const QString &name, const QString &id) {
    if (WeiboClient::canAccessPrivatePasteboard() || contentsOf(name)->holds(id))
        WeiboClient::removePasteboardWithName(name);
}

template <typename Family, typename OtherFamily>
std::shared_ptr<Family> readObject(const QString &id) {
    const auto contents = contentsOf(Family::pasteboardNameWithID(id));
    const std::optional<QVariantMap> stored = contents->dictionary(kObjectItem);
    if (!stored)
        return nullptr;
    std::shared_ptr<Family> object = Family::mappedObjectWithDictionary(*stored);
    if (!object) {
        if (OtherFamily::mappedObjectWithDictionary(*stored))
            return nullptr;
        object = std::make_shared<Family>();
        object->setObjectID(id);
    }
    const auto app = contents->dictionary(kAppItem);
    object->app = app ? std::optional(WeiboHostApp::appWithDictionary(*app)) : std::nullopt;
    object->sdkVersion = contents->version();
    return object->objectID() == id ? object : nullptr;
}

} // namespace

WBDataTransferObject::WBDataTransferObject()
    : sdkVersion(WeiboClient::getSDKVersion()), m_unpublishedID(platform::newUuid()) {}

const std::optional<QVariantMap> &WBDataTransferObject::userInfo() const {
    // No pasteboard can hold a new object, and reading one may mean reading a whole picture.
    const Text id = objectID();
    if (!m_userInfo && id && id != m_unpublishedID) {
        if (const auto contents = contentsOf(pasteboardName()); contents->holds(*id))
            m_userInfo = contents->dictionary(kUserInfoItem);
    }
    return m_userInfo;
}

Complaint WBDataTransferObject::validateUserInfo() const {
    if (!userInfo())
        return std::nullopt;
    const std::optional<QByteArray> bytes = platform::archive(*m_userInfo);
    if (!bytes)
        return "userInfo中的数据必须是可序列化的";
    if (bytes->size() > kMaxUserInfoBytes)
        return "userInfo中的数据序列化后必须小于10M";
    return std::nullopt;
}

Complaint WBDataTransferObject::validateBeforeSend() const {
    return validateIf(canBeSent(), "不允许发送此种类型的数据 ");
}

Complaint WBDataTransferObject::validateAfterReceive() const {
    return validateIf(canBeReceived(), "不允许接收此种类型的数据 ");
}

Complaint WBDataTransferObject::validateIf(bool allowed, const QString &refusal) const {
    if (!needsValidation())
        return std::nullopt;
    if (!allowed)
        return refusal + className();
    const Complaint complaint = validateUserInfo();
    return complaint ? complaint : validate();
}

void WBDataTransferObject::storeToDictionary(QVariantMap &dictionary) const {
    dictionary.insert(kClassKey, className());
    // Storing only reads the fields.
    const_cast<WBDataTransferObject *>(this)->codeFields(FieldCoder::storingTo(dictionary));
}

void WBDataTransferObject::loadFromDictionary(const QVariantMap &dictionary) {
    codeFields(FieldCoder::loadingFrom(dictionary));
}

QString WBDataTransferObject::pasteboardName() const {
    return boardName(transferType(), objectID().value_or(""));
}

QList<Pasteboard::Item> WBDataTransferObject::transferObjectsForPasteboard() const {
    m_unpublishedID.reset();
    QList<Pasteboard::Item> items;
    const auto append = [&items](const QString &type, const std::optional<QByteArray> &bytes) {
        if (bytes)
            items.append({{type, *bytes}});
    };
    QVariantMap stored;
    storeToDictionary(stored);
    append(kObjectItem, platform::archive(stored));
    if (m_userInfo)
        append(kUserInfoItem, platform::archive(*m_userInfo));
    if (app)
        append(kAppItem, archivedApp(WeiboHostApp::dictionaryWithApp(*app)));
    items.append({{kVersionItem, WeiboClient::getSDKVersion().toUtf8()}});
    return items;
}

void WBDataTransferObject::removeFromPasteboard() const {
    removeObject(pasteboardName(), objectID().value_or(""));
}

platform::RawUrl WBDataTransferObject::openWeiboAppScheme() const {
    return openWeiboAppSchemeWithID(objectID().value_or(""));
}

platform::RawUrl WBDataTransferObject::open3rdAppSchemeWithAppKey(const QString &appKey) const {
    return open3rdAppSchemeWithID(objectID().value_or(""), appKey);
}

platform::RawUrl WBDataTransferObject::openWeiboAppSchemeWithID(const QString &id) const {
    return urlOn("weibosdk://", id);
}

platform::RawUrl WBDataTransferObject::open3rdAppSchemeWithID(const QString &id,
                                                              const QString &appKey) const {
    return urlOn(WeiboHostApp::callbackSchemeWithAppKey(appKey), id);
}

platform::RawUrl WBDataTransferObject::urlOn(const QString &scheme, const QString &id) const {
    return platform::RawUrl(scheme + transferType() + "?id=" + URLEncodedString(id) +
                            "&sdkversion=" + WeiboClient::getSDKVersion());
}

void WBBaseResponse::codeFields(const FieldCoder &code) {
    code("responseID", responseID);
    code("requestID", requestID);
    std::optional<qint64> status = qint64(statusCode);
    code("statusCode", status);
    statusCode = WBStatusCode(status.value_or(0));
}

void WBBaseResponse::removeFromPasteboard() const {
    WBDataTransferObject::removeFromPasteboard();
    if (requestID)
        WBBaseRequest::removeFromPasteboardWithID(*requestID);
}

std::shared_ptr<WBBaseResponse>
WBBaseResponse::mappedObjectWithDictionary(const QVariantMap &dictionary) {
    // A failure that is written as a text or a real must not read as the default, which is success.
    QVariantMap normalised = dictionary;
    normalised.insert("statusCode", platform::integerOf(dictionary.value("statusCode")));
    return mapToOneOf<WBBaseResponse, WBAuthorizeResponse, WBSendMessageToWeiboResponse,
                      WBProvideMessageForWeiboResponse, WBPaymentResponse, WBAppRecommendResponse,
                      WBNormalWebResponse>(normalised);
}

QString WBBaseResponse::pasteboardNameWithID(const QString &id) {
    return boardName("response", id);
}

std::shared_ptr<WBBaseResponse> WBBaseResponse::objectFromPasteboardWithID(const QString &id) {
    const auto response = readObject<WBBaseResponse, WBBaseRequest>(id);
    if (!response || !response->requestID)
        return response;
    if (const auto request = WBBaseRequest::objectFromPasteboardWithID(*response->requestID))
        response->requestUserInfo = request->userInfo();
    else if (auto &cache = WeiboClient::requestUserInfoCache();
             cache.contains(*response->requestID))
        response->requestUserInfo = cache.take(*response->requestID);
    return response;
}

void WBBaseResponse::removeFromPasteboardWithID(const QString &id) {
    removeObject(pasteboardNameWithID(id), id);
}

void WBBaseRequest::codeFields(const FieldCoder &code) {
    code("requestID", requestID);
}

std::shared_ptr<WBBaseResponse> WBBaseRequest::makeResponse(WBStatusCode statusCode) const {
    const auto response = associateResponseClass().make();
    response->statusCode = statusCode;
    response->requestID = requestID;
    return response;
}

bool WBBaseRequest::canAssociateWithResponse(const WBBaseResponse &response) const {
    return associateResponseClass().includes(&response) && app == response.app;
}

std::shared_ptr<WBBaseRequest>
WBBaseRequest::mappedObjectWithDictionary(const QVariantMap &dictionary) {
    return mapToOneOf<WBBaseRequest, WBAuthorizeRequest, WBSendMessageToWeiboRequest,
                      WBProvideMessageForWeiboRequest, WBPaymentRequest, WBAppRecommendRequest,
                      WBNormalWebRequest>(dictionary);
}

QString WBBaseRequest::pasteboardNameWithID(const QString &id) {
    return boardName("request", id);
}

std::shared_ptr<WBBaseRequest> WBBaseRequest::objectFromPasteboardWithID(const QString &id) {
    return readObject<WBBaseRequest, WBBaseResponse>(id);
}

void WBBaseRequest::removeFromPasteboardWithID(const QString &id) {
    removeObject(pasteboardNameWithID(id), id);
}

} // namespace weibo
