#include "platform/media/devices.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace media {
namespace {

QAudioFormat toQt(const AudioFormat &format) {
    QAudioFormat result;
    result.setSampleRate(format.sampleRate);
    result.setChannelCount(format.channels);
    result.setSampleFormat(QAudioFormat::Int16);
    return result;
}

/// Qt's audio objects run the event loop as they are destroyed, and abort if they are still active.
struct Retire {
    void operator()(auto *device) const {
        device->stop();
        device->deleteLater();
    }
};

template <typename Device>
using Retiring = std::unique_ptr<Device, Retire>;

// Callbacks are queued on each stream's context, so that they can destroy the stream.

struct Recording : Stream {
    explicit Recording(const AudioFormat &format) : source(new QAudioSource(toQt(format))) {}

    Retiring<QAudioSource> source;
    QObject context;
};

struct Playback : Stream {
    explicit Playback(const AudioFormat &format) : sink(new QAudioSink(toQt(format))) {}

    QBuffer samples;
    Retiring<QAudioSink> sink;
    QObject context;
};

struct Filming : Stream {
    QCamera camera;
    QVideoSink sink;
    QMediaCaptureSession session;
    QObject context;
};

class QtDevices : public Devices {
public:
    bool hasMicrophone() const override { return !QMediaDevices::defaultAudioInput().isNull(); }

    std::unique_ptr<Stream> record(const AudioFormat &format,
                                   std::function<void(const QByteArray &)> heard) override {
        if (!hasMicrophone())
            return nullptr;
        auto recording = std::make_unique<Recording>(format);
        QIODevice *input = recording->source->start();
        if (!input || recording->source->error() != QAudio::NoError)
            return nullptr;
        QObject::connect(
            input, &QIODevice::readyRead, &recording->context,
            [input, heard] { heard(input->readAll()); }, Qt::QueuedConnection);
        return recording;
    }

    std::unique_ptr<Stream> play(const AudioFormat &format, const QByteArray &samples,
                                 std::function<void()> finished) override {
        if (QMediaDevices::defaultAudioOutput().isNull())
            return nullptr;
        auto playback = std::make_unique<Playback>(format);
        playback->samples.setData(samples);
        playback->samples.open(QIODevice::ReadOnly);
        QObject::connect(
            playback->sink.get(), &QAudioSink::stateChanged, &playback->context,
            [buffer = &playback->samples, finished](QAudio::State state) mutable {
                // The sink is also idle for a moment when it runs dry in the middle.
                const bool ended = state == QAudio::StoppedState ||
                                   (state == QAudio::IdleState && buffer->atEnd());
                if (ended && finished)
                    std::exchange(finished, {})();
            },
            Qt::QueuedConnection);
        playback->sink->start(&playback->samples);
        if (playback->sink->error() == QAudio::OpenError)
            return nullptr;
        return playback;
    }

    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    std::unique_ptr<Stream> film(std::function<void(const QImage &)> seen) override {
        if (!hasCamera())
            return nullptr;
        auto filming = std::make_unique<Filming>();
        filming->session.setCamera(&filming->camera);
        filming->session.setVideoSink(&filming->sink);
        QObject::connect(
            &filming->sink, &QVideoSink::videoFrameChanged, &filming->context,
            [seen](const QVideoFrame &frame) { seen(frame.toImage()); }, Qt::QueuedConnection);
        filming->camera.start();
        return filming;
    }
};

} // namespace
} // namespace media

extern "C" Q_DECL_EXPORT media::Devices *createMediaDevices() {
    return new media::QtDevices;
}
