#include "qq/share/message.h"

#include "qq/core/archiving.h"

namespace qq {
namespace {

using platform::ArchivedObject;
using platform::integerOf;

constexpr int kApiVersion = 1;
constexpr char kCoderClass[] = "QQApiObjectCoderImpl";

/// Each kind lists its fields once, for a writer or a reader.
struct FieldCoder {
    ArchivedObject &archive;
    bool reading;

    template <typename T>
    void operator()(const char *key, std::optional<T> &field) {
        if (!reading)
            archive.fields.insert(key, toVariant(field));
        else if constexpr (std::is_same_v<T, QByteArrayList>)
            field = listOf<QByteArray>(archive.value(key));
        else
            readField(archive, key, field);
    }

    void operator()(const char *key, TargetContentType &field) {
        if (reading)
            field = TargetContentType(integerOf(archive.value(key)));
        else
            archive.scalars.insert(key, int(field));
    }
};

void code(FieldCoder field, QQApiObject &object) {
    field("title", object.title);
    field("description", object.description);
}

void code(FieldCoder field, QQApiTextObject &object) {
    code(field, static_cast<QQApiObject &>(object));
    field("text", object.text);
}

void code(FieldCoder field, QQApiExtendObject &object) {
    code(field, static_cast<QQApiObject &>(object));
    field("data", object.data);
    field("previewImageData", object.previewImageData);
}

void code(FieldCoder field, QQApiImageArrayForQZoneObject &object) {
    field("title", object.title);
    field("image_data_list", object.imageDataArray);
}

void code(FieldCoder field, QQApiVideoForQZoneObject &object) {
    if (field.reading)
        field("title", object.title);
    field("assetURL", object.assetURL);
}

void code(FieldCoder field, QQApiURLObject &object) {
    code(field, static_cast<QQApiObject &>(object));
    field("targetContentType", object.targetContentType);
    field("url", object.url);
    field("previewImageData", object.previewImageData);
}

void code(FieldCoder field, QQApiResultObject &object) {
    code(field, static_cast<QQApiObject &>(object));
    field("error", object.error);
    field("errorDescription", object.errorDescription);
}

struct Kind {
    const char *objectType;
    bool (*matches)(const QQApiObject &);
    ObjectPointer (*make)();
    void (*code)(FieldCoder, QQApiObject &);
};

template <typename T>
constexpr Kind kind(const char *objectType) {
    return {objectType, [](const QQApiObject &object) { return object.as<T>() != nullptr; },
            []() -> ObjectPointer { return std::make_shared<T>(); },
            [](FieldCoder field, QQApiObject &object) { code(field, static_cast<T &>(object)); }};
}

/// An object is written as the first kind that it is, so subclasses come before their bases.
constexpr Kind kKinds[] = {kind<QQApiTextObject>("QQApiTextObject"),
                           kind<QQApiImageObject>("QQApiImageObject"),
                           kind<QQApiImageArrayForQZoneObject>("QQApiImageArrayForQZoneObject"),
                           kind<QQApiVideoForQZoneObject>("QQApiVideoForQZoneObject"),
                           kind<QQApiExtendObject>("QQApiExtendObject"),
                           kind<QQApiAudioObject>("QQApiAudioObject"),
                           kind<QQApiVideoObject>("QQApiVideoObject"),
                           kind<QQApiNewsObject>("QQApiNewsObject"),
                           kind<QQApiURLObject>("QQApiURLObject"),
                           kind<QQApiResultObject>("QQApiResultObject"),
                           kind<QQApiObject>("QQApiObject")};

Bytes archiveObject(const ObjectPointer &object) {
    ArchivedObject coder{.classes = {kCoderClass}};
    for (const Kind &kind : kKinds) {
        if (!object || !kind.matches(*object))
            continue;
        coder.fields.insert("objectType", kind.objectType);
        coder.scalars.insert("ApiVersion", kApiVersion);
        kind.code({coder, false}, *object);
        break;
    }
    return platform::archive(QVariant::fromValue(coder));
}

ObjectPointer objectInArchive(const QByteArray &bytes) {
    auto coder = unarchiveObject(bytes, kCoderClass);
    for (const Kind &kind : kKinds) {
        if (!coder || coder->value("objectType") != kind.objectType)
            continue;
        ObjectPointer object = kind.make();
        if (integerOf(coder->value("ApiVersion")) >= kApiVersion)
            kind.code({*coder, true}, *object);
        return object;
    }
    return nullptr;
}

} // namespace

QVariant QQApiMessage::archived() const {
    return QVariant::fromValue(
        ArchivedObject{.classes = {"QQApiMessage"},
                       .fields = {{"object", toVariant(archiveObject(object))}},
                       .scalars = {{"ApiVersion", kApiVersion}, {"type", qint64(type)}}});
}

std::optional<QQApiMessage> QQApiMessage::fromArchived(const QVariant &value) {
    const auto message = archivedObject(value, "QQApiMessage");
    if (!message)
        return std::nullopt;
    if (integerOf(message->value("ApiVersion")) < kApiVersion)
        return QQApiMessage{.type = MessageType::None};
    return QQApiMessage{.object = objectInArchive(message->value("object").toByteArray()),
                        .type = MessageType(integerOf(message->value("type")))};
}

} // namespace qq
