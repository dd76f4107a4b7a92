#pragma once

#include "platform/net/http.h"

namespace push {

inline const QString kErrorDomain = QStringLiteral("var.ovire.devezoz.iru");
/// The user-information key that repeats an error's description.
inline const QString kFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");

/// The codes of `kErrorDomain`. Transport errors keep their own domain.
enum class ErrorType {
    EmptyReply = 0,
    /// Not a JSON object, or one with neither "success" nor "errors".
    UnexpectedReply = 1,
    /// The reply has "errors", or its "success" is "fail".
    Refused = 2,
    BadArgument = 3,
    NoDeviceToken = 4,
    TagsSwitchedOff = 5
};

/// What came of a request. It has failed if there is an error; a refusal has a result too.
struct Reply {
    /// The JSON that the service sent, or invalid.
    QVariant result;
    std::optional<platform::Error> error;
};

/// The texts and the messages that the client and the push service exchange.
struct PushTools {
    static QString sdkVersionString() { return QStringLiteral("1.1.0(185dccd)"); }
    /// The advertising identifier, which this device lacks.
    static QString deviceIDAdverString();
    /// The first 32 bytes in lower-case hexadecimal; nothing for fewer.
    static std::optional<QString> tokenStringWithData(const QByteArray &data);

    /// A POST of `parameters` as JSON. Nothing if either is empty, or if JSON cannot carry them.
    static std::optional<platform::HttpRequest> requestWithUrl(const QString &url,
                                                               const QVariantMap &parameters);
    /// Reads a reply's text; `error` is the transport's, and stands for a text that is empty. JSON
    /// of an unexpected shape is a result with `ErrorType::UnexpectedReply`.
    static Reply handleResponeString(const QString &text,
                                     const std::optional<platform::Error> &error = {});
    static platform::Error errorWithType(ErrorType type, const QString &reason = {});

    /// A text, or the first 64 texts of a list or a `QSet<QString>`, each cut to length and joined
    /// by commas. Empty texts and other elements are passed over.
    static std::optional<QString> getStringWithTags(const QVariant &tags);
    /// The whole characters that fit into 50 bytes; nothing for an empty tag.
    static std::optional<QString> subTagString(const QString &tag);
    static QStringList getTagsWithString(const QString &text);

    /// Forgets all that the client has stored. Main thread.
    static void resetAllData();
};

} // namespace push
