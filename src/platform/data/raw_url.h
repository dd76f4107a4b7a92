#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace platform {

/// A URL exactly as it was written. `QUrl` folds case, rewrites escapes and refuses hosts that
/// companion applications use, and they depend on all three. Nothing here decodes.
class RawUrl {
public:
    RawUrl() = default;
    explicit RawUrl(QString text) : m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    /// Empty when the text does not start with one.
    QString scheme() const;
    /// Between "//" and the path, less any user and port.
    QString host() const;
    std::optional<int> port() const;
    QString path() const;
    /// Nothing without the "?" or "#"; empty when nothing follows it.
    std::optional<QString> query() const;
    std::optional<QString> fragment() const;

    /// Without user, query and fragment: what may be logged.
    QString withoutSecrets() const;

    bool operator==(const RawUrl &) const = default;

private:
    QString m_text;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::RawUrl)
