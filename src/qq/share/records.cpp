#include "qq/share/records.h"

#include "qq/core/archiving.h"

namespace qq {

using platform::ArchivedObject;

QString QQPluginMetadata::description() const {
    const auto shown = [](const Text &text) { return text.value_or("(null)"); };
    QString text = QString("ApiVersion: %1\nscheme: %2\ndisplayName: %3\nbundleIdentifier: %4\n"
                           "version: %5\niconFiles:\n{\n")
                       .arg(QString::number(ApiVersion), shown(scheme), shown(displayName),
                            shown(bundleIdentifier), shown(version));
    for (const auto &[name, bytes] : iconFiles.asKeyValueRange())
        text += "iconname: " + name + "\niconsize: " + QString::number(bytes.size()) + '\n';
    return text + '}';
}

QVariant QQPluginMetadata::archived() const {
    QVariantMap icons;
    for (const auto &[name, bytes] : iconFiles.asKeyValueRange())
        icons.insert(name, bytes);
    return QVariant::fromValue(
        ArchivedObject{.classes = {"QQPluginMetadata"},
                       .fields = {{"scheme", toVariant(scheme)},
                                  {"displayName", toVariant(displayName)},
                                  {"bundleIdentifier", toVariant(bundleIdentifier)},
                                  {"version", toVariant(version)},
                                  {"iconFiles", icons}},
                       .scalars = {{"ApiVersion", ApiVersion}}});
}

std::optional<QQPluginMetadata> QQPluginMetadata::fromArchived(const QVariant &value) {
    const auto object = archivedObject(value, "QQPluginMetadata");
    if (!object)
        return std::nullopt;
    QQPluginMetadata metadata{.ApiVersion = int(platform::integerOf(object->value("ApiVersion")))};
    if (metadata.ApiVersion < 1)
        return metadata;
    readField(*object, "scheme", metadata.scheme);
    readField(*object, "displayName", metadata.displayName);
    readField(*object, "bundleIdentifier", metadata.bundleIdentifier);
    readField(*object, "version", metadata.version);
    const QVariantMap icons = object->value("iconFiles").toMap();
    for (const auto &[name, bytes] : icons.asKeyValueRange())
        metadata.iconFiles.insert(name, bytes.toByteArray());
    return metadata;
}

QVariant QQApiAdItem::archived() const {
    return QVariant::fromValue(ArchivedObject{.classes = {"QQApiAdItem"},
                                              .fields = {{"title", toVariant(title)},
                                                         {"desc", toVariant(description)},
                                                         {"imgdata", toVariant(imageData)},
                                                         {"target", toVariant(target)}},
                                              .scalars = {{"version", 1}}});
}

std::optional<QQApiAdItem> QQApiAdItem::fromArchived(const QVariant &value) {
    const auto object = archivedObject(value, "QQApiAdItem");
    if (!object)
        return std::nullopt;
    QQApiAdItem item;
    if (platform::integerOf(object->value("version")) != 1)
        return item;
    readField(*object, "title", item.title);
    readField(*object, "desc", item.description);
    readField(*object, "imgdata", item.imageData);
    readField(*object, "target", item.target);
    return item;
}

} // namespace qq
