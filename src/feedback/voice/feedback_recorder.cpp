#include "feedback/voice/feedback_recorder.h"

#include "feedback/model/media_files.h"
#include "platform/log.h"
#include "platform/modules/media.h"
#include "platform/storage/files.h"
#include "platform/views/alert.h"

namespace feedback {
namespace {

constexpr double kTickSeconds = 0.1;
constexpr int kReplayGain = 2;

} // namespace

bool FeedbackRecorder::requestRecordPermission() {
    const media::Devices *devices = platform::mediaDevices();
    return devices && devices->hasMicrophone();
}

QString FeedbackRecorder::tempFilePath() {
    return audioPathForName("_temp");
}

QString FeedbackRecorder::audioPathForName(const QString &name) {
    return platform::isPathComponent(name) ? recordingsDirectory() + '/' + name + ".wav"
                                           : QString();
}

QString FeedbackRecorder::filePath() const {
    return m_currentReplyId.isEmpty() ? tempFilePath() : audioPathForName(m_currentReplyId);
}

void FeedbackRecorder::startRecording() {
    if (isRecording())
        return;
    media::Devices *devices = platform::mediaDevices();
    if (!devices)
        return platform::log("audioSession: " + kErrorDomain + " -1 There is no sound system.");
    if (const auto opened = openMicrophone(*devices); !opened) {
        closeMicrophone();
        platform::log("Error initializing recorder : " + opened.error().description());
        views::showNotice(localized("Sorry"), localized(opened.error().description()),
                          localized("OK"));
        return;
    }
    m_recordingTick.startRepeating(kTickSeconds, [this] { fetchPeakPowerWithTimer(); });
    fetchPeakPowerWithTimer();
}

void FeedbackRecorder::fetchPeakPowerWithTimer() {
    if (delegate)
        delegate->updateDuration(m_heard.duration());
}

platform::Result<void> FeedbackRecorder::openMicrophone(media::Devices &devices) {
    if (auto created = platform::writeFile(tempFilePath(), m_heard.toWav()); !created)
        return created;
    m_workingFile.setFileName(tempFilePath());
    if (!m_workingFile.open(QIODevice::Append))
        return platform::failure(kErrorDomain, -1, m_workingFile.errorString());
    m_recording = devices.record(m_heard.format, [this](const QByteArray &samples) {
        m_heard.samples += samples;
        m_workingFile.write(samples);
    });
    if (!m_recording)
        return platform::failure(kErrorDomain, -1, "The microphone does not start.");
    return {};
}

void FeedbackRecorder::closeMicrophone() {
    m_recordingTick.stop();
    m_recording.reset();
    m_workingFile.close();
    QFile::remove(tempFilePath());
    m_heard = {};
}

void FeedbackRecorder::stopRecording() {
    if (!isRecording())
        return;
    m_lastSound = m_heard;
    closeMicrophone();
    m_duration = m_lastSound->duration();
    audioData = m_duration < kShortestSeconds ? std::nullopt : std::optional(m_lastSound->toWav());
}

void FeedbackRecorder::cancelRecording() {
    if (!isRecording())
        return;
    closeMicrophone();
    m_duration = 0;
}

void FeedbackRecorder::saveFile() const {
    if (!audioData || filePath().isEmpty())
        return;
    if (const auto written = platform::writeFile(filePath(), *audioData); !written)
        platform::log(written.error().description());
}

void FeedbackRecorder::startPlaybackWithReplyId(const QString &replyId) {
    stopPlayback();
    setCurrentReplyId(replyId);
    m_lastSound = Sound::fromWav(platform::readFile(audioPathForName(replyId)).value_or(""));
    m_duration = 0;
    m_isPlaying = m_lastSound && play(*m_lastSound);
}

void FeedbackRecorder::startPlayback() {
    if (!m_lastSound || !play(m_lastSound->amplified(kReplayGain)))
        return platform::log("record error");
    m_playbackStarted = platform::monotonicSeconds();
    m_playbackTick.startRepeating(kTickSeconds, [this] { fetchCurrentPlaybckTime(); });
}

void FeedbackRecorder::fetchCurrentPlaybckTime() const {
    const double played = m_playbackStarted ? platform::monotonicSeconds() - *m_playbackStarted : 0;
    platform::log(QString::number(played, 'f'));
}

bool FeedbackRecorder::play(const Sound &sound) {
    media::Devices *devices = platform::mediaDevices();
    if (!devices)
        return false;
    m_duration = sound.duration();
    m_playback = devices->play(sound.format, sound.samples, [this] {
        const platform::Weak<RecorderDelegate> listener = delegate;
        stopPlayback();
        if (listener)
            listener->audioPlayerDidFinishPlaying();
    });
    return m_playback != nullptr;
}

void FeedbackRecorder::stopPlayback() {
    m_playbackTick.stop();
    m_playbackStarted.reset();
    m_isPlaying = false;
    m_playback.reset();
}

} // namespace feedback
