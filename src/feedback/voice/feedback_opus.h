#pragma once

#include <QByteArray>

#include <atomic>

namespace feedback {

/// The switch for voice messages, and their form on the wire. Any thread.
class FeedbackOpus {
public:
    /// Off until the host turns it on.
    static bool isAudioEnabled() { return m_audioEnabled; }
    static void setAudioEnable(bool enabled) { m_audioEnabled = enabled; }
    static void setIsAudioEnabled(bool enabled) { setAudioEnable(enabled); }

    /// Opus packets of 20 ms at 16 kHz, each behind one byte of length. As the service expects, the
    /// file's header is coded as if it were sound, and its last 1 to 640 bytes are left out. After
    /// a failure it is the packets made so far.
    static QByteArray wavToOpus(const QByteArray &wav);

private:
    static inline std::atomic<bool> m_audioEnabled = false;
};

/// Appends the packets of `samples` to `stream`; false if the encoder failed.
bool encodePcmToOpusPackets(const QByteArray &samples, QByteArray &stream);

} // namespace feedback
