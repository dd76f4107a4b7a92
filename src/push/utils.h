#pragma once

#include "codec/json_parser.h"
#include "codec/json_writer.h"
#include "codec/string_encoding.h"
#include "deviceid/shared_udid.h"
#include "platform/client/protocol_data.h"
#include "platform/client/utilities.h"

namespace push {

using PushJsonBase = codec::JsonBase;
using PushJsonParser = codec::JsonParser;
using PushJsonWriter = codec::JsonWriter;

/// An encoding in which a character of the alphabet may be ignored too.
class PushStringEncoding : public codec::StringEncoding {
public:
    PushStringEncoding(codec::StringEncoding encoding) : StringEncoding(std::move(encoding)) {}

    void ignoreCharacters(std::string_view characters);
};

/// The identifier that all clients share, as this one remembers it.
deviceid::SharedUDID &PushSharedUDID();

/// The facts of the device and the application. Any thread.
struct PushProtocolData : platform::ProtocolData {
    static QString sharedUDIDString() { return PushSharedUDID().value(); }
    static QString md5Value(const QString &text) { return platform::Utilities::md5Value(text); }
};

struct PushUtils : platform::Utilities {
    /// The client's log.
    static platform::ConsoleLog &sharedInstance();
    static bool openLog() { return sharedInstance().openLog(); }
    static void setOpenLog(bool open) { sharedInstance().setOpenLog(open); }
    static void setPrefix(const QString &prefix) { sharedInstance().setPrefix(prefix); }

    static std::optional<QString> JSONFragment(const QVariant &value);
    static std::optional<QVariant> JSONValue(const QString &text);
    static QString base64Encode(const QString &text);
    static QString base64EncodeData(const QByteArray &data);

    /// `getIntergerFromDictionary`, with nothing for its "none".
    static std::optional<qint64> integerIn(const QVariant &dictionary, const QString &key);
};

/// How a value stands in the log. One that is absent is "(null)".
QString logText(const QVariant &value);
QString logText(const std::optional<platform::Error> &error);
/// The name of the value's type, for the log.
QVariant classOf(const QVariant &value);

/// Logs `format` with `arguments` in place of %1, %2 and so on. While the log is off they are not
/// even described.
template <typename... Arguments>
void outLog(const char *format, const Arguments &...arguments) {
    if (!PushUtils::openLog())
        return;
    QString message = format;
    if constexpr (sizeof...(arguments) > 0)
        message = message.arg(logText(arguments)...);
    PushUtils::sharedInstance().outLog(message);
}

} // namespace push
