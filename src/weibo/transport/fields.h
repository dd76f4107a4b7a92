#pragma once

#include "platform/data/text.h"
#include "platform/storage/keyed_archive.h"
#include "weibo/util/text.h"

/// What the objects that cross to the Weibo application share.
namespace weibo {

/// Why an object is not valid; nothing if it is.
using Complaint = std::optional<QString>;

inline const QString kClassKey = QStringLiteral("__class");

/// Moves optional fields into a dictionary or out of it, so that a class lists its keys once.
class FieldCoder {
public:
    static FieldCoder storingTo(QVariantMap &dictionary) { return {dictionary, &dictionary}; }
    static FieldCoder loadingFrom(const QVariantMap &dictionary) { return {dictionary, nullptr}; }

    /// An absent field has no key, and a value of the wrong type loads as absent.
    template <typename T>
    void operator()(const QString &key, std::optional<T> &field) const {
        if (m_target)
            platform::insertIfPresent(*m_target, key, field);
        else
            field = platform::valueAs<T>(m_source.value(key));
    }

    bool isLoading() const { return !m_target; }

private:
    FieldCoder(const QVariantMap &source, QVariantMap *target)
        : m_source(source), m_target(target) {}

    const QVariantMap &m_source;
    QVariantMap *m_target;
};

template <typename Sequence>
bool isLongerThan(const std::optional<Sequence> &value, qsizetype limit) {
    return value && value->size() > limit;
}

template <typename Sequence>
bool isAbsentOrLongerThan(const std::optional<Sequence> &value, qsizetype limit) {
    return !value || value->size() > limit;
}

/// Nothing for a broken archive, or one that holds no dictionary.
inline std::optional<QVariantMap> unarchiveDictionary(const QByteArray &bytes) {
    return platform::valueAs<QVariantMap>(platform::unarchive(bytes).value_or(QVariant()));
}

} // namespace weibo
