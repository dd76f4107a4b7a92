#include "feedback/model/form_body.h"

#include "feedback/feedback_util.h"
#include "feedback/model/media_files.h"
#include "feedback/model/record.h"
#include "feedback/voice/feedback_opus.h"
#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/net/multipart.h"
#include "platform/storage/files.h"

namespace feedback {
namespace {

const QString kFileType = "application/octet-stream";

QString fieldText(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "1" : "0";
    if (value.typeId() == QMetaType::QVariantMap)
        return FeedbackUtil::JSONFragment(value);
    return platform::textOf(value).value_or("");
}

void addVoice(platform::MultipartBody &body, const std::optional<QString> &path) {
    if (path) {
        if (const auto wav = platform::readFile(*path))
            return body.addFile("voice", "temp.opus", kFileType, FeedbackOpus::wavToOpus(*wav));
    }
    platform::log("Error, opus data is nil");
}

} // namespace

QByteArray parseDictionaryData(const QVariantMap &parameters, const QByteArray &boundary) {
    platform::MultipartBody body(boundary);
    for (const auto &[key, value] : parameters.asKeyValueRange()) {
        if (key == kAudio)
            addVoice(body, recordingPath(parameters));
        else if (key != kPicId)
            body.addField(key, fieldText(value).toUtf8());
        else if (const auto picture = imageDataWithName(fieldText(value)))
            body.addFile("pic", "temp.jpeg", kFileType, *picture);
    }
    return body.bytes();
}

} // namespace feedback
