#include "feedback/voice/sound.h"

#include <QDataStream>
#include <QtEndian>

namespace feedback {
namespace {

constexpr quint16 kPcm = 1;
constexpr quint16 kSampleBytes = 2;
constexpr quint32 kFormatBytes = 16;
constexpr quint32 kMaxSampleRate = 192'000;

std::optional<media::AudioFormat> readFormat(const QByteArray &chunk) {
    QDataStream in(chunk);
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 coding = 0, channels = 0, frameBytes = 0, bits = 0;
    quint32 rate = 0, bytesPerSecond = 0;
    in >> coding >> channels >> rate >> bytesPerSecond >> frameBytes >> bits;
    if (coding != kPcm || bits != 8 * kSampleBytes || channels == 0 || rate == 0 ||
        rate > kMaxSampleRate)
        return std::nullopt;
    return media::AudioFormat{int(rate), channels};
}

} // namespace

std::optional<Sound> Sound::fromWav(const QByteArray &file) {
    if (!file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<media::AudioFormat> format;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray name = file.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (name == "fmt ")
            format = readFormat(file.mid(at + 8, size));
        else if (name == "data" && format)
            return Sound{*format, file.mid(at + 8, size)};
        at += 8 + size + size % 2;
    }
    return std::nullopt;
}

QByteArray Sound::toWav() const {
    const auto frameBytes = quint16(format.channels * kSampleBytes);
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(20 + kFormatBytes + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << kFormatBytes << kPcm << quint16(format.channels) << quint32(format.sampleRate)
        << quint32(format.sampleRate * frameBytes) << frameBytes << quint16(8 * kSampleBytes);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    return header + samples;
}

double Sound::duration() const {
    return double(samples.size()) / kSampleBytes / format.channels / format.sampleRate;
}

Sound Sound::amplified(int factor) const {
    Sound louder = *this;
    for (qsizetype at = 0; at + kSampleBytes <= samples.size(); at += kSampleBytes) {
        const int sample = qFromLittleEndian<qint16>(samples.constData() + at) * factor;
        qToLittleEndian(qint16(std::clamp(sample, -32768, 32767)), louder.samples.data() + at);
    }
    return louder;
}

} // namespace feedback
