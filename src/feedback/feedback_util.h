#pragma once

#include "platform/client/protocol_data.h"
#include "platform/data/raw_url.h"

#include <QImage>
#include <QImageIOHandler>
#include <QVariant>

namespace feedback {

/// The facts that go into requests, and the client's small conversions. Any thread.
struct FeedbackUtil : platform::ProtocolData {
    static QString sdkVersionString() { return QStringLiteral("2.3.4"); }
    static QString protocolVersionString() { return QStringLiteral("2.0"); }
    static QString sdkTypeString() { return QStringLiteral("iphone"); }
    static QString appVersionString() { return appBundleVersionString(); }
    static QString uuidString() { return UUIDString(); }
    static std::optional<QString> deviceMacAddressString() { return deviceMacString(); }

    static QString sharedUDIDString();
    static QString deviceIDString() { return sharedUDIDString(); }
    static QString deviceIDMD5String() { return md5Value(deviceIDString()); }

    /// In upper case.
    static QString md5Value(const QString &text);
    static QString returnCheck(const std::optional<QString> &text) { return text.value_or(""); }
    static QString urlEncode(const QString &text);
    static std::optional<QString> urlDecode(const QString &text);
    /// Move every UTF-16 unit up and down by one.
    static QString rdStringEncode(QString text);
    static QString rdStringDecode(QString text);

    /// Indented.
    static QString JSONFragment(const QVariant &value);
    static QString JSONRepresentation(const QVariant &value) { return JSONFragment(value); }
    /// Also reads a bare scalar. Nothing, with a line in the client's log, for what is not JSON.
    static std::optional<QVariant> JSONValue(const std::optional<QString> &text);

    /// The path, for `platform::resourceData`, of a file in "feedback.bundle" if there is one.
    static std::optional<QString> getBundleRes(const QString &name);

    static QString getAsQueryParams(const QVariantMap &parameters);
    /// A value ends at a second "=". Pairs without one, or with a broken escape, are left out.
    static QMap<QString, QString> URLQueryParameters(const platform::RawUrl &url);

    /// In proportion only the height of `size` counts. A size of 0 by 0 changes nothing.
    static QImage resizeImage(const QImage &image, QSize size, bool inProportion);
    /// Turns pixels that were stored with this EXIF orientation upright.
    static QImage fixOrientation(const QImage &image, QImageIOHandler::Transformations orientation);
};

} // namespace feedback
