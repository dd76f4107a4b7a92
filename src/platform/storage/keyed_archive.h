#pragma once

#include <QStringList>
#include <QVariant>

#include <optional>

/// Keyed archives, in the layout that companion applications read. They hold the values of a
/// property list, `RawUrl`, `ArchivedObject`, `ArchivedDictionary`, null (a `QVariant` holding
/// `nullptr`) and absence (an invalid `QVariant`). Any thread.
namespace platform {

/// An object of a named class.
struct ArchivedObject {
    /// The class and then its ancestors; "NSObject" is implied.
    QStringList classes;
    /// Members that are stored as references, as objects are.
    QVariantMap fields;
    /// Members that are stored in place: plain numbers, booleans and bytes.
    QVariantMap scalars;

    QString className() const { return classes.value(0); }
    /// The member of either sort; invalid when there is none.
    QVariant value(const QString &key) const { return fields.value(key, scalars.value(key)); }

    bool operator==(const ArchivedObject &) const = default;
};

/// A dictionary whose keys need not be texts, such as one keyed by index numbers. A reader gives
/// it back as a `QVariantMap` with each number key in decimal.
struct ArchivedDictionary {
    QVariantList keys;
    /// One for each key, in the same order.
    QVariantList values;

    bool operator==(const ArchivedDictionary &) const = default;
};

/// The archive of `root` under the top-level key `key`. Nothing if it holds a value of any other
/// type.
std::optional<QByteArray> archive(const QVariant &root, const QString &key = "root");

/// What a reader does with an object of a class that it does not accept.
enum class UnknownClass { Refuse, ReadAsAcceptedAncestor };

/// The value under the top-level key `key`. Nothing for an archive that is damaged or cyclic, or
/// that holds an object of a class outside `acceptedClasses`. Texts, data, numbers, dates, URLs and
/// collections are always accepted.
std::optional<QVariant> unarchive(const QByteArray &bytes, const QStringList &acceptedClasses = {},
                                  const QString &key = "root",
                                  UnknownClass unknownClass = UnknownClass::Refuse);

} // namespace platform

Q_DECLARE_METATYPE(platform::ArchivedObject)
Q_DECLARE_METATYPE(platform::ArchivedDictionary)
