#pragma once

#include "platform/media/devices.h"

#include <optional>

namespace feedback {

/// Samples of 16 bits, as a WAV file holds them.
struct Sound {
    media::AudioFormat format;
    QByteArray samples;

    /// Nothing for anything but 16-bit PCM.
    static std::optional<Sound> fromWav(const QByteArray &file);
    QByteArray toWav() const;

    /// In seconds.
    double duration() const;
    Sound amplified(int factor) const;
};

} // namespace feedback
