#pragma once

#include "platform/data/text.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "qq/core/values.h"

namespace qq {

/// The object in `value` if it is of the class `className` or of a subclass.
std::optional<platform::ArchivedObject> archivedObject(const QVariant &value,
                                                       const QString &className);

/// The root object of an archive that holds objects of no other class.
std::optional<platform::ArchivedObject> unarchiveObject(const QByteArray &bytes,
                                                        const QString &className);

/// Sets `field` to the member under `key`, or to nothing when that is not a `T`.
template <typename T>
void readField(const platform::ArchivedObject &object, const QString &key,
               std::optional<T> &field) {
    field = platform::valueAs<T>(object.value(key));
}

/// Takes one type off a pasteboard, leaving what other programs keep there.
void removePasteboardType(const platform::Pasteboard &board, const QString &type);

} // namespace qq
