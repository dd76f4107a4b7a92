#pragma once

#include "qq/core/url_text.h"
#include "qq/share/message.h"

namespace qq {

/// A URL for QQ from its parts.
struct QQApiURLEncoder {
    /// scheme "://" host path "?" query; nothing without a scheme. Each name and value is escaped
    /// on its own, so that no value, whatever it holds, can add an item or end the query.
    static Url urlWithScheme(const Text &scheme, const Text &host, const Text &path,
                             const Query &queryItem);
};

/// The parts of a URL from QQ. The query is not decoded: its values are Base64 as QQ wrote it.
struct QQApiURLDecoder {
    static std::optional<QQApiURLDecoder> decoderWithUrl(const platform::RawUrl &url);

    QString scheme;
    QString host;
    QString path;
    Query queryItem;
};

} // namespace qq

/// Between messages and the URLs that carry them. Main thread.
namespace qq::QQApiMessageAndUrlConverter {

/// The query of a URL for QQ, to which absent values add nothing. Each value is escaped as it is
/// set, so that none can add an item; Base64 goes as it stands, as QQ reads it.
class QQApiQueryItem {
public:
    void set(const QString &key, const Text &value) {
        if (value)
            setRaw(key, escaped(*value, Escape::Delimiters));
    }
    /// The Base64 of the text's UTF-8.
    void setBase64(const QString &key, const Text &value);
    void setBase64(const QString &key, const Url &url) {
        if (url)
            setBase64(key, url->text());
    }
    /// A value that is already as QQ reads it.
    void setRaw(const QString &key, const QString &value) {
        m_items.insert(key, key + '=' + value);
    }

    void setSource() {
        set("src_type", "app");
        set("version", "1");
    }
    void setCallback();

    platform::RawUrl appendedTo(const QString &address) const {
        return platform::RawUrl(m_items.isEmpty() ? address
                                                  : address + '?' + m_items.values().join('&'));
    }

private:
    Query m_items;
};

/// What each kind's URL ends with: its address, and for a share the keys of the sender.
Url urlWithQueryItem(QQApiQueryItem query, MessageType type, std::optional<quint64> cflag = {});
Url urlWithQueryItemForPay(const QQApiQueryItem &query);
Url urlWithQueryItemForWPA(const QQApiQueryItem &query);
Url urlWithQueryItemForAddFriend(const QQApiQueryItem &query);
Url urlWithQueryItemForGameBindingGroup(const QQApiQueryItem &query);

/// The parts of a query that several kinds fill alike, each in Base64.
void setTitle(const Text &title, const Text &description, const Text &appName,
              QQApiQueryItem &query);
void setTitle(const Text &title, const Text &description, QQApiQueryItem &query);
void setPreviewImageData(const Bytes &data, QQApiQueryItem &query);
/// Nothing without a value or a key.
void setString(const Text &string, const QString &key, QQApiQueryItem &query);
void setURL(const Url &url, const QString &key, QQApiQueryItem &query);
/// Puts what is too large for the URL on the pasteboard that QQ reads it from. False if that
/// cannot be written.
bool setPasteBoardPrevImageData(const Bytes &preview, const Bytes &fileData,
                                const ImageList &dataArray);

/// The URL that takes the message to QQ. Whatever is too large for it goes on the pasteboard.
/// Nothing when the object breaks a limit or is of a kind that has no URL, or when the pasteboard
/// cannot be written. `withControlFlag` adds the object's `cflag` to a share.
Url urlWithMessage(const QQApiMessage &message, bool withControlFlag = false);

/// One kind's URL, as `urlWithMessage` makes it, with the content checked but not the title and
/// description, which depend on the whole message. Nothing for none.
Url urlWithTextObject(const std::shared_ptr<QQApiTextObject> &object, MessageType type);
Url urlWithExtendObject(const std::shared_ptr<QQApiExtendObject> &object, MessageType type);
Url urlWithImageObject(const std::shared_ptr<QQApiImageObject> &object, MessageType type);
Url urlWithImageArrayForQZoneObject(const std::shared_ptr<QQApiImageArrayForQZoneObject> &object,
                                    MessageType type);
Url urlWithVideoForQZoneObject(const std::shared_ptr<QQApiVideoForQZoneObject> &object,
                               MessageType type);
Url urlWithWebImageObject(const std::shared_ptr<QQApiWebImageObject> &object, MessageType type);
Url urlWithURLObject(const std::shared_ptr<QQApiURLObject> &object, MessageType type);
Url urlWithCommonContentObject(const std::shared_ptr<QQApiCommonContentObject> &object,
                               MessageType type);
Url urlWithPayObject(const std::shared_ptr<QQApiPayObject> &object, MessageType type);
Url urlWithWPAObject(const std::shared_ptr<QQApiWPAObject> &object, MessageType type);
Url urlWithGroupChatObject(const std::shared_ptr<QQApiGroupChatObject> &object, MessageType type);
Url urlWithFileObject(const std::shared_ptr<QQApiFileObject> &object, MessageType type);
Url urlWithAddFriendObject(const std::shared_ptr<QQApiAddFriendObject> &object, MessageType type);
Url urlWithApiGameConsortiumBindingGroupObject(
    const std::shared_ptr<QQApiGameConsortiumBindingGroupObject> &object, MessageType type);
Url urlWithGroupTribeImageObject(const std::shared_ptr<QQApiGroupTribeImageObject> &object,
                                 MessageType type);

/// The request or the answer in a URL from QQ or from the web share page.
std::optional<QQApiMessage> messageWithUrl(const platform::RawUrl &url);
std::optional<QQApiMessage> messageWithUrlNoClipboard(const platform::RawUrl &url);
/// A request to show content, or to pick some; nothing for another path.
std::optional<QQApiMessage> messageWithRequestFromQQ(const QQApiURLDecoder &url);
/// The answer to a share.
QQApiMessage messageWithResponseFromQQ(const QQApiURLDecoder &url);
/// The object that the query describes, with its data from the large-data pasteboard; null for a
/// kind that has none.
ObjectPointer getObjectByUrl(const QQApiURLDecoder &url);
/// The URL's text; nothing for none.
Text smartURLString(const Url &url);
/// As above, for a URL that only says that its message waits on the pasteboard.
std::optional<QQApiMessage> messageWithUrlUsedClipboard(const platform::RawUrl &url);

} // namespace qq::QQApiMessageAndUrlConverter

/// The same two, under the names by which the messages know them.
namespace qq::QQApiMessageUtil {

inline std::optional<QQApiMessage> messageWithURL(const platform::RawUrl &url) {
    return QQApiMessageAndUrlConverter::messageWithUrl(url);
}

inline Url URLWithMessage(const QQApiMessage &message) {
    return QQApiMessageAndUrlConverter::urlWithMessage(message);
}

} // namespace qq::QQApiMessageUtil
