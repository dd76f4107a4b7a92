#include "platform/storage/keyed_archive.h"

#include "platform/data/raw_url.h"
#include "platform/data/text.h"
#include "platform/storage/property_list.h"

#include <QDateTime>

#include <cmath>

namespace platform {
namespace {

const QString kArchiver = "NSKeyedArchiver";
constexpr int kVersion = 100000;
// Archived dates count seconds from the start of 2001.
constexpr double kEpoch = 978'307'200;

class Writer {
public:
    /// Adds `value` to the objects and returns the reference to it.
    QVariant add(const QVariant &value) {
        if (!value.isValid())
            return reference(0);
        const qsizetype index = objects.size();
        objects.append(QVariant());
        const QVariant stored = flattened(value);
        objects[index] = stored;
        return reference(index);
    }

    QVariantList objects = {QString("$null")};

private:
    static QVariant reference(qsizetype index) { return QVariant::fromValue(Uid{quint64(index)}); }

    QVariant addAll(const QVariantList &values) {
        QVariantList references;
        for (const QVariant &value : values)
            references.append(add(value));
        return references;
    }

    QVariant instance(QStringList classes, QVariantMap members) {
        if (!classes.endsWith("NSObject"))
            classes.append("NSObject");
        if (!m_classes.contains(classes.first())) {
            m_classes.insert(classes.first(), reference(objects.size()));
            objects.append(QVariantMap{{"$classname", classes.first()}, {"$classes", classes}});
        }
        members.insert("$class", m_classes.value(classes.first()));
        return members;
    }

    QVariant flattened(const QVariant &value) {
        if (const auto object = valueAs<ArchivedObject>(value)) {
            QVariantMap members = object->scalars;
            for (const auto &[key, field] : object->fields.asKeyValueRange())
                members.insert(key, add(field));
            return instance(object->classes, members);
        }
        if (const auto dictionary = valueAs<ArchivedDictionary>(value))
            return instance({"NSDictionary"}, {{"NS.keys", addAll(dictionary->keys)},
                                               {"NS.objects", addAll(dictionary->values)}});
        if (const auto url = valueAs<RawUrl>(value))
            return instance({"NSURL"},
                            {{"NS.base", reference(0)}, {"NS.relative", add(url->text())}});
        switch (value.typeId()) {
        case QMetaType::Nullptr:
            return instance({"NSNull"}, {});
        case QMetaType::QDateTime: {
            const double seconds = double(value.toDateTime().toMSecsSinceEpoch()) / 1000;
            return instance({"NSDate"}, {{"NS.time", seconds - kEpoch}});
        }
        case QMetaType::QStringList:
        case QMetaType::QVariantList:
            return instance({"NSArray"}, {{"NS.objects", addAll(value.toList())}});
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            return instance({"NSDictionary"}, {{"NS.keys", addAll(QVariant(map.keys()).toList())},
                                               {"NS.objects", addAll(map.values())}});
        }
        default:
            return value;
        }
    }

    QHash<QString, QVariant> m_classes;
};

class Reader {
public:
    Reader(QVariantList objects, QStringList acceptedClasses, UnknownClass unknownClass,
           qsizetype archiveSize)
        : m_objects(std::move(objects)), m_acceptedClasses(std::move(acceptedClasses)),
          m_unknownClass(unknownClass), m_budget(archiveSize * 32 + (16 << 20)) {}

    std::optional<QVariant> resolve(const QVariant &reference, int depth) {
        // A cycle ends at the depth limit, and a tree of shared branches at the budget.
        constexpr int kMaxDepth = 100;
        constexpr qint64 kBytesPerValue = 64;
        const auto uid = valueAs<Uid>(reference);
        if (!uid || uid->index >= quint64(m_objects.size()) || depth > kMaxDepth)
            return std::nullopt;
        if (uid->index == 0)
            return QVariant();
        const QVariant &object = m_objects.at(qsizetype(uid->index));
        const auto members = valueAs<QVariantMap>(object);
        auto value = members ? instance(*members, depth + 1) : object;
        if (!value || valueAs<Uid>(*value))
            return std::nullopt;
        m_budget -= kBytesPerValue * (1 + (members ? members->size() : 0)) +
                    valueAs<QString>(*value).value_or("").size() +
                    valueAs<QByteArray>(*value).value_or("").size();
        return m_budget < 0 ? std::nullopt : value;
    }

private:
    std::optional<QVariantList> resolveAll(const QVariant &references, int depth) {
        const auto list = valueAs<QVariantList>(references);
        if (!list)
            return std::nullopt;
        QVariantList values;
        for (const QVariant &reference : *list) {
            const auto value = resolve(reference, depth);
            if (!value || --m_budget < 0)
                return std::nullopt;
            values.append(*value);
        }
        return values;
    }

    std::optional<QVariant> dictionary(const QVariantMap &members, int depth) {
        const auto keys = resolveAll(members.value("NS.keys"), depth);
        const auto values = keys ? resolveAll(members.value("NS.objects"), depth) : std::nullopt;
        if (!values || keys->size() != values->size())
            return std::nullopt;
        QVariantMap map;
        for (qsizetype i = 0; i < keys->size(); ++i) {
            const auto key = textOf(keys->at(i));
            if (!key)
                return std::nullopt;
            map.insert(*key, values->at(i));
        }
        return map;
    }

    std::optional<QVariant> url(const QVariantMap &members, int depth) {
        const auto relative = resolve(members.value("NS.relative"), depth);
        const auto text = relative ? valueAs<QString>(*relative) : std::nullopt;
        if (!text)
            return std::nullopt;
        const auto base = resolve(members.value("NS.base"), depth).value_or(QVariant());
        const bool isAbsolute = !RawUrl(*text).scheme().isEmpty();
        return QVariant::fromValue(
            RawUrl(isAbsolute ? *text : base.value<RawUrl>().text() + *text));
    }

    static std::optional<QVariant> date(const QVariantMap &members) {
        constexpr double kFarthest = 1e12;
        const QVariant time = members.value("NS.time");
        if (!isNumber(time) || !(std::abs(time.toDouble()) < kFarthest))
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(std::llround((time.toDouble() + kEpoch) * 1000));
    }

    std::optional<QVariant> object(const QStringList &classes, QVariantMap members, int depth) {
        ArchivedObject object{.classes = classes};
        members.remove("$class");
        for (const auto &[key, member] : std::as_const(members).asKeyValueRange()) {
            if (!valueAs<Uid>(member))
                object.scalars.insert(key, member);
            else if (const auto value = resolve(member, depth))
                object.fields.insert(key, *value);
            else
                return std::nullopt;
        }
        return QVariant::fromValue(object);
    }

    std::optional<QVariant> instance(const QVariantMap &members, int depth) {
        const auto classUid = valueAs<Uid>(members.value("$class"));
        if (!classUid || classUid->index >= quint64(m_objects.size()))
            return std::nullopt;
        const QVariantMap description = m_objects.at(qsizetype(classUid->index)).toMap();
        const QString name = description.value("$classname").toString();
        const QString plain = QString(name).replace("NSMutable", "NS");

        if (plain == "NSString")
            return valueAs<QString>(members.value("NS.string"));
        if (plain == "NSData")
            return valueAs<QByteArray>(members.value("NS.data", members.value("NS.bytes")));
        if (plain == "NSArray" || plain == "NSSet")
            return resolveAll(members.value("NS.objects"), depth);
        if (plain == "NSDictionary")
            return dictionary(members, depth);
        if (plain == "NSDate")
            return date(members);
        if (plain == "NSURL")
            return url(members, depth);
        if (plain == "NSNull")
            return QVariant::fromValue(nullptr);

        constexpr qsizetype kMostAncestors = 32;
        QStringList classes =
            QVariant(description.value("$classes").toList().mid(0, kMostAncestors)).toStringList();
        classes.removeAll(name);
        classes.removeAll("NSObject");
        classes.prepend(name);
        while (!m_acceptedClasses.contains(classes.first())) {
            classes.removeFirst();
            if (m_unknownClass == UnknownClass::Refuse || classes.isEmpty())
                return std::nullopt;
        }
        return object(classes, members, depth);
    }

    const QVariantList m_objects;
    const QStringList m_acceptedClasses;
    const UnknownClass m_unknownClass;
    qint64 m_budget;
};

} // namespace

std::optional<QByteArray> archive(const QVariant &root, const QString &key) {
    Writer writer;
    const QVariantMap top = {{key, writer.add(root)}};
    return serializePropertyList(QVariantMap{{"$archiver", kArchiver},
                                             {"$version", kVersion},
                                             {"$top", top},
                                             {"$objects", writer.objects}});
}

std::optional<QVariant> unarchive(const QByteArray &bytes, const QStringList &acceptedClasses,
                                  const QString &key, UnknownClass unknownClass) {
    const QVariantMap list = parsePropertyList(bytes).value_or(QVariant()).toMap();
    if (list.value("$archiver") != kArchiver)
        return std::nullopt;
    return Reader(list.value("$objects").toList(), acceptedClasses, unknownClass, bytes.size())
        .resolve(list.value("$top").toMap().value(key), 0);
}

} // namespace platform
