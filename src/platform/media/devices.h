#pragma once

#include <QImage>

#include <functional>
#include <memory>

/// The microphone, the speaker and the camera, which `platform::mediaDevices` loads. Main thread.
namespace media {

/// Samples are 16-bit, signed and little-endian.
struct AudioFormat {
    int sampleRate = 16000;
    int channels = 1;
};

/// A device in use. Destroying it stops the device, and nothing is called after that.
class Stream {
public:
    virtual ~Stream() = default;
};

/// Each call answers null when there is no such device or it does not start.
class Devices {
public:
    virtual ~Devices() = default;

    virtual bool hasMicrophone() const = 0;
    virtual std::unique_ptr<Stream>
    record(const AudioFormat &format, std::function<void(const QByteArray &samples)> heard) = 0;

    /// `finished` may destroy the stream.
    virtual std::unique_ptr<Stream> play(const AudioFormat &format, const QByteArray &samples,
                                         std::function<void()> finished) = 0;

    virtual bool hasCamera() const = 0;
    virtual std::unique_ptr<Stream> film(std::function<void(const QImage &frame)> seen) = 0;
};

constexpr char kModuleName[] = "media_module";
constexpr char kEntryName[] = "createMediaDevices";
using DevicesFactory = Devices *(*)();

} // namespace media
