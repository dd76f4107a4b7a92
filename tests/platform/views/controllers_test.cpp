#include "platform/clock.h"
#include "platform/modules/media.h"
#include "platform/pictures/picture.h"
#include "platform/storage/files.h"
#include "platform/views/alert.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/picture_picker.h"
#include "support/environment.h"
#include "support/screen.h"

#include <gmock/gmock.h>

namespace views {
namespace {

using namespace support;
using testing::ElementsAre;

class Probe : public ViewController {
public:
    Probe(QString name, QStringList &events) : m_name(std::move(name)), m_events(events) {}
    ~Probe() override { note("gone"); }

protected:
    void viewWillAppear(bool) override { note("will appear"); }
    void viewDidAppear(bool) override { note("did appear"); }
    void viewWillDisappear(bool) override { note("will disappear"); }
    void viewDidDisappear(bool) override { note("did disappear"); }

private:
    void note(const QString &event) { m_events.append(m_name + ' ' + event); }

    QString m_name;
    QStringList &m_events;
};

class Controllers : public testing::Test {
protected:
    Controllers() { platform::freezeClock(); }
    ~Controllers() override { Window::shared().setRootViewController(nullptr); }

    std::unique_ptr<Probe> probe(const QString &name) {
        return std::make_unique<Probe>(name, events);
    }
    QStringList takeEvents() {
        finishAnimations();
        return std::exchange(events, {});
    }

    QStringList events;
};

TEST_F(Controllers, PresentAndDismissInOrder) {
    ViewController *root = showRoot<Probe>("root", events);
    EXPECT_THAT(takeEvents(), ElementsAre("root will appear", "root did appear"));

    root->present(probe("a"), true, [this] { events.append("presented"); });
    EXPECT_THAT(takeEvents(), ElementsAre("root will disappear", "a will appear",
                                          "root did disappear", "a did appear", "presented"));
    EXPECT_FALSE(root->view()->isVisible());

    root->presentedViewController()->dismiss(true, [this] { events.append("dismissed"); });
    EXPECT_THAT(takeEvents(), ElementsAre("a will disappear", "root will appear", "a did disappear",
                                          "root did appear", "dismissed", "a gone"));
    EXPECT_TRUE(root->view()->isVisible());
}

TEST_F(Controllers, CallsDuringATransitionStillLeaveOneScreen) {
    ViewController *root = showRoot<Probe>("root", events);
    root->present(probe("a"), true);
    root->present(probe("b"), true);
    ViewController *leaving = root->topViewController();
    root->dismiss(true);
    leaving->present(probe("c"), true);

    const QStringList seen = takeEvents();
    EXPECT_THAT(seen.filter("gone"), testing::UnorderedElementsAre("a gone", "b gone"));
    EXPECT_EQ(seen.last(), "c did appear");
    EXPECT_EQ(root->presentedViewController(), Window::shared().topViewController());
    EXPECT_EQ(root->presentedViewController()->view()->geometry(), Window::shared().rect());
}

TEST_F(Controllers, NavigationPushesAndGoesBack) {
    auto *navigation = showRoot<NavigationController>(probe("first"));
    takeEvents();
    navigation->push(probe("second"), true);
    EXPECT_THAT(takeEvents(), ElementsAre("first will disappear", "second will appear",
                                          "first did disappear", "second did appear"));
    EXPECT_EQ(navigation->visibleViewController()->view()->y(), NavigationBar::kHeight);
    tap("返回");
    EXPECT_THAT(takeEvents(),
                ElementsAre("second will disappear", "first will appear", "second did disappear",
                            "first did appear", "second gone"));
}

TEST_F(Controllers, EscapeNeverPicksAButtonThatActs) {
    showRoot();
    const auto acting = [this](const QString &title) {
        return AlertButton{title, [this, title] { events.append(title); },
                           AlertButton::Style::Preferred};
    };
    Alert::show({"older", "<b>plain</b> text", {acting("only")}});
    Alert::show({"newer", {}, {acting("install"), {"leave"}}});
    finishAnimations();
    screenshot("alert");
    EXPECT_EQ(findByText("older"), nullptr);

    pressKey(Qt::Key_Escape);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(Alert::current()->content().title, "older");
    tap("only");
    EXPECT_THAT(takeEvents(), ElementsAre("only"));
    EXPECT_THAT(visibleTexts(), testing::IsEmpty());

    Alert::showSheet(
        {"sheet", "message", {acting("choice"), {"取消", {}, AlertButton::Style::Cancel}}});
    finishAnimations();
    screenshot("sheet");
    tapAt({20, 20});
    EXPECT_EQ(Alert::current(), nullptr);
    EXPECT_THAT(takeEvents(), testing::IsEmpty());
}

TEST_F(Controllers, AnAlertRemovedAsAnOverlayUncoversTheOlderOne) {
    showRoot();
    Alert::show({"older", {}, {{"ok", [this] { events.append("ok"); }}}});
    Alert::show({"newer", {}, {{"later"}}})->remove();
    finishAnimations();
    EXPECT_EQ(Alert::current()->content().title, "older");
    tap("ok");
    EXPECT_THAT(takeEvents(), ElementsAre("ok"));
}

TEST_F(Controllers, ThePickerCropsAPictureFromAFolder) {
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QPainter(&wide).fillRect(200, 0, 100, 100, Qt::blue);
    ASSERT_TRUE(platform::writeFile(homePath("Pictures/trip/wide.png"), platform::encodePng(wide)));
    ASSERT_TRUE(platform::writeFile(homePath("Pictures/broken.jpg"), "noise"));

    QImage picked;
    auto picker = std::make_unique<PicturePicker>(PicturePicker::Options{.allowsEditing = true});
    QObject::connect(picker.get(), &PicturePicker::picked,
                     [&](const QImage &image) { picked = image; });
    showRoot()->present(std::move(picker), true);
    tap("broken.jpg");
    tap("确定");
    finishAnimations();
    screenshot("picker");
    tap("trip");
    tap("wide.png");
    finishAnimations();
    screenshot("crop");
    drag({370, 350}, {-200, 350});
    tap("选取");
    ASSERT_EQ(picked.size(), QSize(100, 100));
    EXPECT_EQ(picked.pixelColor(1, 1), Qt::blue);
}

TEST_F(Controllers, ThePickerTakesTheCamerasLastFrame) {
    struct OneFrame : media::Devices {
        using Stream = std::unique_ptr<media::Stream>;
        bool hasMicrophone() const override { return false; }
        Stream record(const media::AudioFormat &,
                      std::function<void(const QByteArray &)>) override {
            return {};
        }
        Stream play(const media::AudioFormat &, const QByteArray &,
                    std::function<void()>) override {
            return {};
        }
        bool hasCamera() const override { return true; }
        Stream film(std::function<void(const QImage &)> seen) override {
            seen(QImage(64, 48, QImage::Format_RGB32));
            return std::make_unique<media::Stream>();
        }
    } camera;
    platform::setMediaDevices(&camera);

    QSize size;
    auto *picker = showRoot<PicturePicker>(PicturePicker::Options{PicturePicker::Source::Camera});
    QObject::connect(picker, &PicturePicker::picked,
                     [&](const QImage &image) { size = image.size(); });
    tap("拍照");
    EXPECT_EQ(size, QSize(64, 48));
}

} // namespace
} // namespace views
