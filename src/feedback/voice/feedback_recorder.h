#pragma once

#include "feedback/delegates.h"
#include "feedback/model/media_files.h"
#include "feedback/voice/sound.h"
#include "platform/clock.h"

#include <QFile>

namespace feedback {

/// The defaults flag that says that the microphone has been asked for.
inline const QString kAudioAuthRequestedKey = QStringLiteral("audioAuthAlreadyRequested");

/// Records one voice message at a time, as 16 kHz mono WAV, and plays messages. Main thread.
class FeedbackRecorder {
public:
    /// A shorter recording is dropped.
    static constexpr double kShortestSeconds = 1;

    /// Whether there is a microphone that may be used.
    static bool requestRecordPermission();

    /// Where the recordings are kept, created when asked for.
    static QString recordingsDirectory() { return feedback::recordingsDirectory(); }
    static QString tempFilePath();
    /// Empty for a name that is not one path component.
    static QString audioPathForName(const QString &name);

    bool isRecording() const { return m_recording != nullptr; }
    /// Whether a stored recording is playing.
    bool isPlaying() const { return m_isPlaying; }
    /// Of the last recording, or of what was played since.
    double duration() const { return m_duration; }

    /// Without a working microphone it tells the user, and nothing is recorded.
    void startRecording();
    /// Keeps the recording in `audioData`, unless it is too short.
    void stopRecording();
    void cancelRecording();
    /// The recording's tick: tells the delegate how long the recording is so far.
    void fetchPeakPowerWithTimer();

    const QString &currentReplyId() const { return m_currentReplyId; }
    void setCurrentReplyId(const QString &replyId) { m_currentReplyId = replyId; }
    /// That of the current reply, or else the working file.
    QString filePath() const;
    /// Writes `audioData`, if there is any, to `filePath`.
    void saveFile() const;

    /// Plays that reply's recording, if it has one.
    void startPlaybackWithReplyId(const QString &replyId);
    /// Plays what was last recorded or played, twice as loud.
    void startPlayback();
    void stopPlayback();
    /// The tick of `startPlayback`: logs how far it has played, in seconds; 0 when nothing plays.
    void fetchCurrentPlaybckTime() const;

    platform::Weak<RecorderDelegate> delegate;
    /// The WAV file of the last recording, until a message takes it.
    std::optional<QByteArray> audioData;

private:
    platform::Result<void> openMicrophone(media::Devices &devices);
    void closeMicrophone();
    bool play(const Sound &sound);

    QString m_currentReplyId;
    double m_duration = 0;
    bool m_isPlaying = false;
    Sound m_heard;
    std::optional<Sound> m_lastSound;
    QFile m_workingFile;
    platform::Timer m_recordingTick;
    platform::Timer m_playbackTick;
    std::optional<double> m_playbackStarted;
    std::unique_ptr<media::Stream> m_recording;
    std::unique_ptr<media::Stream> m_playback;
};

} // namespace feedback
