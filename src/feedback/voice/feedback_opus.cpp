#include "feedback/voice/feedback_opus.h"

#include "platform/log.h"

#include <QtEndian>

#include <opus.h>

#include <array>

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

} // namespace

QByteArray FeedbackOpus::wavToOpus(const QByteArray &wav) {
    QByteArray stream;
    encodePcmToOpusPackets(wav, stream);
    return stream;
}

bool encodePcmToOpusPackets(const QByteArray &samples, QByteArray &stream) {
    int error = OPUS_OK;
    const std::unique_ptr<OpusEncoder, decltype(&opus_encoder_destroy)> encoder(
        opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &error), opus_encoder_destroy);
    if (error != OPUS_OK) {
        platform::log(QString("cannnot create opus encoder: ") + opus_strerror(error));
        return false;
    }
    for (const auto &[request, value] : kSettings)
        opus_encoder_ctl(encoder.get(), request, value);

    std::array<opus_int16, kFrameSamples> frame;
    std::array<unsigned char, kMaxPacketBytes> packet;
    for (qsizetype at = 0; samples.size() - at > kFrameBytes; at += kFrameBytes) {
        qFromLittleEndian<opus_int16>(samples.constData() + at, kFrameSamples, frame.data());
        const int length =
            opus_encode(encoder.get(), frame.data(), kFrameSamples, packet.data(), kMaxPacketBytes);
        if (length < 0 || length > kLongestFramedPacket)
            return false;
        stream.append(char(length)).append(reinterpret_cast<const char *>(packet.data()), length);
    }
    return true;
}

} // namespace feedback
