#include "feedback/feedback_service.h"
#include "feedback/screen/feedback_view_controller.h"
#include "feedback/voice/feedback_opus.h"
#include "platform/application/lifecycle.h"
#include "platform/modules/media.h"
#include "platform/storage/user_defaults.h"
#include "support/daemon.h"
#include "support/screen.h"

#include <opus.h>

namespace feedback {
namespace {

using namespace support;

/// The samples of each packet; it fails the test unless the packets fill the stream exactly.
QList<QList<opus_int16>> decodePackets(const QByteArray &stream) {
    OpusDecoder *decoder = opus_decoder_create(16000, 1, nullptr);
    const auto *bytes = reinterpret_cast<const unsigned char *>(stream.constData());
    QList<QList<opus_int16>> packets;
    qsizetype at = 0;
    for (; at < stream.size() && at + bytes[at] < stream.size(); at += 1 + bytes[at]) {
        QList<opus_int16> &samples = packets.emplace_back(320);
        EXPECT_EQ(opus_decode(decoder, bytes + at + 1, bytes[at], samples.data(), 320, 0), 320);
    }
    EXPECT_EQ(at, stream.size());
    opus_decoder_destroy(decoder);
    return packets;
}

TEST(Opus, LeavesOutTheLastFrame) {
    for (const auto &[bytes, packets] : {std::pair(0, 0), {640, 0}, {1280, 1}, {1281, 2}})
        EXPECT_EQ(decodePackets(FeedbackOpus::wavToOpus(QByteArray(bytes, 1))).size(), packets);
}

using RealSound = FeedbackService;

TEST_F(RealSound, AToneGoesFromTheMicrophoneToTheServiceAndBackToTheSpeaker) {
    const SoundServer server;
    FeedbackOpus::setAudioEnable(true);
    FeedbackRecorder &recorder = client().recorder();
    recorder.startRecording();
    ASSERT_TRUE(
        waitUntil([] { return QFile(root() + "reported_media/wav/_temp.wav").size() > 40'000; }));
    recorder.stopRecording();
    EXPECT_FALSE(QFile::exists(root() + "reported_media/wav/_temp.wav"));
    EXPECT_EQ(post(QVariantMap()), std::nullopt);
    EXPECT_EQ(recorder.audioData, std::nullopt);
    EXPECT_GE(posted(kNew)["audio_length"].toDouble(), 1.2);

    const auto packets = decodePackets(posted(kNew)["voice"]);
    ASSERT_GE(packets.size(), 60);
    int rises = 0;
    for (const auto &samples : packets.mid(10, 50)) {
        for (qsizetype i = 1; i < samples.size(); ++i)
            rises += samples[i - 1] < 0 && samples[i] >= 0;
    }
    EXPECT_NEAR(rises, 440, 60);

    client().playRecordWithReplyId(posted(kNew)["reply_id"]);
    EXPECT_TRUE(recorder.isPlaying());
    EXPECT_TRUE(waitUntil([&] { return !recorder.isPlaying(); }));
    client().playRecordWithReplyId("missing");
    EXPECT_FALSE(recorder.isPlaying());
}

/// The chat with voice on, and devices that hear and finish when the test says.
class Voice : public FeedbackService, public media::Devices {
protected:
    Voice() {
        platform::setMediaDevices(this);
        FeedbackOpus::setAudioEnable(true);
        Feedback::showFeedback(showRoot(), "K");
        finishAnimations();
    }

    bool hasMicrophone() const override { return microphone; }
    std::unique_ptr<media::Stream> record(const media::AudioFormat &,
                                          std::function<void(const QByteArray &)> heard) override {
        hear = heard;
        return microphone ? std::make_unique<media::Stream>() : nullptr;
    }
    std::unique_ptr<media::Stream> play(const media::AudioFormat &, const QByteArray &,
                                        std::function<void()> finished) override {
        finish = finished;
        return std::make_unique<media::Stream>();
    }
    bool hasCamera() const override { return false; }
    std::unique_ptr<media::Stream> film(std::function<void(const QImage &)>) override { return {}; }

    void speak(int milliseconds) {
        hear(QByteArray(32 * milliseconds, 1));
        advance(0.11);
    }

    bool microphone = true;
    std::function<void(const QByteArray &)> hear;
    std::function<void()> finish;
    FeedbackViewController *chat = Feedback::feedbackModalViewController();
    views::Button button;
};

TEST_F(Voice, OnlyARecordingOfASecondThatEndsOnTheButtonIsSent) {
    chat->recordButtonTouchDownAction(&button);
    EXPECT_EQ(button.title(), "松开结束");
    speak(900);
    screenshot("feedback-recording");
    chat->recordButtonTouchUpInside(&button);
    EXPECT_TRUE(findByText("说话时间太短"));
    advance(0.81);
    EXPECT_FALSE(chat->radialView()->isVisible());

    chat->recordButtonTouchDownAction(&button);
    speak(2000);
    chat->recordButtonDragExitAction(&button);
    EXPECT_TRUE(findByText("松开手指，取消发送"));
    screenshot("feedback-cancel");
    chat->recordButtonDragEnterAction();
    speak(47'900);
    EXPECT_FALSE(findByText("限时倒数"));
    speak(5100);
    EXPECT_TRUE(findByText("限时倒数") && findByText("5"));
    chat->recordButtonTouchUpOutside(&button);
    EXPECT_TRUE(client().topicAndReplies().isEmpty());

    chat->sendButtonLongPressed(views::GestureState::Began);
    speak(1000);
    chat->sendButtonLongPressed(views::GestureState::Ended);
    ASSERT_TRUE(service.waitForRequests(1, kNew));
    EXPECT_EQ(posted(kNew)["audio_length"], "1");
    EXPECT_EQ(chat->tableView()->rowRect({0, 0}).height(), 60);
}

TEST_F(Voice, WithoutAMicrophoneTheUserIsTold) {
    microphone = false;
    chat->recordButtonTouchDownAction(&button);
    EXPECT_TRUE(findByText("无法使用麦克风"));
    const LogCapture log;
    client().recorder().startRecording();
    EXPECT_TRUE(findByText("抱歉"));
    EXPECT_FALSE(client().recorder().isRecording());
}

TEST_F(Voice, ThePlayButtonMovesUntilThePlaybackEndsInAnyWay) {
    chat->recordButtonTouchDownAction(nullptr);
    speak(1500);
    chat->recordButtonTouchUpInside(nullptr);
    client().setAppKey("K");
    chat->inputToolBar()->toggleInputTypeButtonPressed();
    EXPECT_FALSE(findByText("添加图片") || findByText("发送"));

    const std::function<void()> endings[] = {
        [&] { chat->playRecordButtonPressed(&button, 0); }, [&] { finish(); },
        [] {
            platform::setApplicationState(platform::ApplicationState::Active);
            platform::setApplicationState(platform::ApplicationState::Inactive);
        },
        [] { tap("返回"); }};
    for (const auto &end : endings) {
        chat->playRecordButtonPressed(&button, 0);
        EXPECT_EQ(button.picture().name(), "feedback/rudor_fb_audio_play_01");
        advance(0.7);
        EXPECT_EQ(button.picture().name(), "feedback/rudor_fb_audio_play_03");
        end();
        advance(1);
        EXPECT_FALSE(client().recorder().isPlaying());
        EXPECT_EQ(button.picture().name(), "feedback/rudor_fb_audio_play_default");
    }
}

TEST_F(Voice, PlaybackStartsOnTheRowOfItsButtonAndAnotherRowTakesOver) {
    for (const int milliseconds : {1500, 2500}) {
        chat->recordButtonTouchDownAction(nullptr);
        speak(milliseconds);
        chat->recordButtonTouchUpInside(nullptr);
    }
    const auto replyIdOf = [&](int row) {
        return chat->tableView()->records().value(row).value("reply_id").toString();
    };
    ASSERT_NE(replyIdOf(0), replyIdOf(1));
    const FeedbackRecorder &recorder = client().recorder();

    views::Button other;
    chat->startPlaybackWithSender(&other, 1);
    EXPECT_EQ(recorder.currentReplyId(), replyIdOf(1));
    EXPECT_EQ(other.picture().name(), "feedback/rudor_fb_audio_play_01");

    chat->playRecordButtonPressed(&button, 0);
    EXPECT_TRUE(recorder.isPlaying());
    EXPECT_EQ(recorder.currentReplyId(), replyIdOf(0));
    EXPECT_EQ(other.picture().name(), "feedback/rudor_fb_audio_play_default");
    EXPECT_EQ(button.picture().name(), "feedback/rudor_fb_audio_play_01");
}

} // namespace
} // namespace feedback
