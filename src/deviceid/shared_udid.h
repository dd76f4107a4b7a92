#pragma once

#include "platform/error.h"

#include <optional>

namespace deviceid {

/// The codes of the status that comes with an identifier.
enum class StatusCode { Retrieved = 0, OptedOut = 1, Discrepancy = 2 };

/// How an application recognises its own record among the slots.
enum class Identity {
    /// By a UUID. The application opts out with `setOptOut`.
    ApplicationUid,
    /// By its bundle identifier, as the first participants did. Only a slot's record opts it out.
    BundleIdentifier
};

struct Options {
    /// The stem of the defaults key, the record's keys, the slot names and the error domain. Those
    /// who use the same name get the same identifier.
    QString name = QStringLiteral("SharedUDID");
    Identity identity = Identity::ApplicationUid;
};

/// An identifier of 40 hexadecimal digits that the applications of one device agree on without a
/// server. Each keeps it in its defaults and leaves a copy in one of 100 pasteboards, the slots;
/// a newcomer adopts the one that it finds there most often.
///
/// An object looks once and then remembers the answer, so each client keeps one for the life of the
/// process. Any thread.
class SharedUDID {
public:
    struct Outcome {
        QString value;
        /// There on success too: the domain is "org." and the name, the code a `StatusCode`, and
        /// the text stands under "description".
        platform::Error error;
    };

    explicit SharedUDID(Options options = {});

    /// The identifier, or 40 zeros when the application has opted out.
    QString value();
    Outcome valueWithError();

    /// Takes effect at the next call of this object. The slots are left as they are.
    void setOptOut(bool optOut);

    // The steps of the scheme, for a participant that keeps the slots itself.

    /// Archives `record` into the pasteboard of that name, under this scheme's type.
    bool _setDict(const QVariantMap &record, const QString &pasteboard) const;
    /// Empty when there is nothing, or no record, under this scheme's type.
    QVariantMap _getDictFromPasteboard(const QString &pasteboard) const;
    /// A new identifier, which nobody has yet.
    QString _generateFreshSharedUDID() const;

private:
    Outcome lookUp();

    const Options m_options;
    std::optional<QString> m_cached;
};

} // namespace deviceid
