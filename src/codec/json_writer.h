#pragma once

#include "codec/json_base.h"

#include <optional>

namespace codec {

/// An object whose members are written in the order given. Its keys must be texts.
struct JsonMembers {
    QList<std::pair<QVariant, QVariant>> members;
};

/// Stands for a value of a type that the writer does not know.
struct JsonProxy {
    std::function<QVariant()> proxyForJson;
};

/// Writes JSON, and says in its error trace why it could not. It takes what `JsonParser` makes, any
/// finite number, `QStringList`, `QVariantHash`, `JsonMembers` and `JsonProxy`.
class JsonWriter : public JsonBase {
public:
    /// A `QVariantMap` is in order anyway.
    bool sortKeys = false;
    /// One element a line, indented by two spaces a level.
    bool humanReadable = false;

    /// Of an object or an array.
    std::optional<QString> stringWithObject(const QVariant &value);
    /// Of any value.
    std::optional<QString> stringWithFragment(const QVariant &value);

    // The steps of a conversion, for a caller that writes a text a piece at a time. Each appends
    // to `json`, at the nesting of the collections it is inside, and adds to the error trace when
    // it fails.
    bool appendValue(const QVariant &value, QString &json);
    bool appendArray(const QVariantList &elements, QString &json);
    bool appendDictionary(JsonMembers dictionary, QString &json);
    /// Never fails.
    bool appendString(const QString &text, QString &json);
    /// A new line indented to the present nesting, when the text is to be human-readable.
    void indent(QString &json) const;
};

/// `stringWithFragment` of a new writer. A failure is logged with its trace.
std::optional<QString> JSONFragment(const QVariant &value);

} // namespace codec

Q_DECLARE_METATYPE(codec::JsonMembers)
Q_DECLARE_METATYPE(codec::JsonProxy)
