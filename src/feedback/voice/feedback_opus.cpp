#include "feedback/voice/feedback_opus.h"

#include "platform/log.h"

#include <QLibrary>
#include <QtEndian>

#include <opus.h>

#include <array>
#include <optional>

namespace feedback {
namespace {

constexpr int kSampleRate = 16000;
constexpr int kFrameSamples = 320;
constexpr int kFrameBytes = 2 * kFrameSamples;
constexpr int kMaxPacketBytes = 638;
constexpr int kLongestFramedPacket = 255;

constexpr std::pair<int, opus_int32> kSettings[] = {
    {OPUS_SET_BANDWIDTH_REQUEST, OPUS_BANDWIDTH_WIDEBAND},
    {OPUS_SET_BITRATE_REQUEST, 16000},
    {OPUS_SET_VBR_REQUEST, 1},
    {OPUS_SET_COMPLEXITY_REQUEST, 10},
    {OPUS_SET_INBAND_FEC_REQUEST, 0},
    {OPUS_SET_FORCE_CHANNELS_REQUEST, OPUS_AUTO},
    {OPUS_SET_DTX_REQUEST, 0},
    {OPUS_SET_PACKET_LOSS_PERC_REQUEST, 0},
    {OPUS_SET_LSB_DEPTH_REQUEST, 16}};

/// The encoder of the Opus library, which is opened when the first voice message is made: linked,
/// it would be loaded and relocated at every start for a feature that is seldom used.
struct Encoder {
    decltype(&opus_encoder_create) create;
    decltype(&opus_encoder_ctl) control;
    decltype(&opus_encode) encode;
    decltype(&opus_encoder_destroy) destroy;
    decltype(&opus_strerror) describe;
};

/// Null, with one line in the log, when the library cannot be opened.
const Encoder *opusEncoder() {
    static const std::optional<Encoder> loaded = []() -> std::optional<Encoder> {
        QLibrary library(QUORBELA_OPUS_SONAME);
        const auto find = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            return function != nullptr;
        };
        Encoder found{};
        if (find(found.create, "opus_encoder_create") && find(found.control, "opus_encoder_ctl") &&
            find(found.encode, "opus_encode") && find(found.destroy, "opus_encoder_destroy") &&
            find(found.describe, "opus_strerror"))
            return found;
        platform::log("cannnot load opus: " + library.errorString());
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace

QByteArray FeedbackOpus::wavToOpus(const QByteArray &wav) {
    QByteArray stream;
    encodePcmToOpusPackets(wav, stream);
    return stream;
}

bool encodePcmToOpusPackets(const QByteArray &samples, QByteArray &stream) {
    const Encoder *const opus = opusEncoder();
    if (!opus)
        return false;
    int error = OPUS_OK;
    const std::unique_ptr<OpusEncoder, decltype(&opus_encoder_destroy)> encoder(
        opus->create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &error), opus->destroy);
    if (error != OPUS_OK) {
        platform::log(QString("cannnot create opus encoder: ") + opus->describe(error));
        return false;
    }
    for (const auto &[request, value] : kSettings)
        opus->control(encoder.get(), request, value);

    std::array<opus_int16, kFrameSamples> frame;
    std::array<unsigned char, kMaxPacketBytes> packet;
    for (qsizetype at = 0; samples.size() - at > kFrameBytes; at += kFrameBytes) {
        qFromLittleEndian<opus_int16>(samples.constData() + at, kFrameSamples, frame.data());
        const int length = opus->encode(encoder.get(), frame.data(), kFrameSamples, packet.data(),
                                        kMaxPacketBytes);
        if (length < 0 || length > kLongestFramedPacket)
            return false;
        stream.append(char(length)).append(reinterpret_cast<const char *>(packet.data()), length);
    }
    return true;
}

} // namespace feedback
