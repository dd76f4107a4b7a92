#include "page_world.h"

#include "platform/views/label.h"
#include "qq/screens/ui_kit.h"

#include <QPainter>

#include <random>

namespace qq {
namespace {

using support::advance;
using support::findByText;

const QString kUploadPath = "/user/set_user_face";
const QString kNetworkTrouble = "网络有问题，检查一下网络再重试:)";

/// Red, green and blue squares, side by side.
QImage threeSquares(int side) {
    QImage image(3 * side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    int left = 0;
    for (const QColor colour : {Qt::red, Qt::green, Qt::blue})
        painter.fillRect(side * left++, 0, side, side, colour);
    return image;
}

class HeadPictureScreen : public PageWorld {
protected:
    HeadPictureScreen() {
        server.answer("/user/get_simple_userinfo", {.body = R"({"nickname":"小明"})"});
        delegate->setUserHeadpicResponse = [this](const APIResponse &answer) {
            events << QString::number(answer.detailRetCode);
        };
        delegate->doCloseViewController = [this](QQOAuth &, views::ViewController *shown) {
            events << "close";
            if (shown)
                shown->dismiss(false);
        };
        loggedInSession();
    }

    /// Presses the button, and gives the picture that the server got.
    QImage upload(const QString &button, const QByteArray &answer) {
        const qsizetype before = events.size();
        server.answer(kUploadPath, {.body = answer});
        support::tap(button);
        advance(0.02);
        EXPECT_TRUE(awaitEvents(before + 1));
        const QByteArray body = server.requests(kUploadPath).last().body;
        return QImage::fromData(body.mid(body.indexOf("image/jpeg\r\n\r\n") + 14));
    }

    void expectReports(const QList<int> &actions) {
        for (int action : actions)
            awaitRequest("/report/report", QString("nValue=%1").arg(action));
    }

    static QList<QColor> edgeColours(const QImage &image) {
        return {image.pixelColor(0, 0), image.pixelColor(image.width() - 1, image.height() - 1)};
    }
};

TEST_F(HeadPictureScreen, UploadsWhatIsInTheFrameAndOffersAnotherTryUntilItSucceeds) {
    ASSERT_TRUE(session->setUserHeadpic({{"pic", threeSquares(375)}}));
    EXPECT_FALSE(session->setUserHeadpic({{"pic", threeSquares(375)}}));
    ASSERT_TRUE(waitUntil([] { return findByText("小明"); }));

    const QImage middle = upload("选取", R"({"ret":100014})");
    EXPECT_EQ(middle.size(), QSize(373, 373));
    EXPECT_EQ(edgeColours(middle), QList<QColor>({Qt::green, Qt::green}));
    advance(0.6);
    EXPECT_TRUE(findByText("设置出错了，请重新登录再尝试下呢:)"));
    support::screenshot("qq-head-picture");

    support::drag({300, 330}, {100, 330});
    EXPECT_EQ(edgeColours(upload("重试", "<html>")), QList<QColor>({Qt::green, Qt::blue}));
    advance(2);

    support::turnWheel({180, 330}, {0, 30});
    EXPECT_EQ(upload("重试", R"({"ret":0})").width(), 186);
    advance(0.6);
    EXPECT_TRUE(findByText("设置成功"));
    advance(0.7);
    EXPECT_FALSE(findByText("移动和缩放"));
    EXPECT_EQ(events, QStringList({"3", "0", "0", "close"}));
    expectReports({10653, 10654, 10655, 10657, 10658, 10659, 10660});
}

TEST_F(HeadPictureScreen, SendsNothingWithoutANetworkAndCanBeCancelled) {
    server.answer("/user/get_simple_userinfo", {.body = "{}"});
    ASSERT_TRUE(session->setUserHeadpic({{"pic", threeSquares(10)}}));
    support::setNetwork("none");
    support::tap("选取");
    advance(0.6);
    EXPECT_TRUE(findByText(kNetworkTrouble));
    support::setNetwork("wifi");
    advance(2);
    EXPECT_FALSE(findByText(kNetworkTrouble));
    EXPECT_TRUE(findByText("重试")->isEnabled());

    support::tap("取消");
    advance(0.2);
    EXPECT_FALSE(findByText("移动和缩放"));
    EXPECT_EQ(events, QStringList{"close"});
    expectReports({10656, 10661});
}

TEST_F(HeadPictureScreen, CanBeShownByTheApplicationAndTakesPicturesUpToItsLimit) {
    QImage largest(3264, 2448, QImage::Format_RGB32);
    largest.fill(Qt::red);
    EXPECT_TRUE(session->setUserHeadpic({{"pic", largest.copy(0, 0, 3265, 2448)}}));
    EXPECT_EQ(events, QStringList{"65536"});

    std::unique_ptr<views::ViewController> screen;
    ASSERT_TRUE(session->setUserHeadpic({{"pic", largest}, {"filename", "me"}}, &screen));
    views::Window::shared().rootViewController()->present(std::move(screen), false);
    EXPECT_EQ(upload("选取", R"({"ret":0})").size(), QSize(640, 640));
    EXPECT_TRUE(server.requests(kUploadPath)[0].body.contains("filename=\"me\""));
    advance(2);
    EXPECT_FALSE(findByText("移动和缩放"));
}

TEST_F(HeadPictureScreen, PutsTheApplicationOutOfSightUntilItCloses) {
    views::View *root = views::Window::shared().rootViewController()->view();
    auto *label = new views::Label("应用", {}, root);
    views::setFrame(label, {20, 100, 200, 40});
    label->show();
    auto *screens = root->parentWidget();
    const int width = screens->width();
    auto *away = new views::Overlay;
    away->move(-width, 0);
    auto *alert = new views::Overlay(views::WindowLevel::Alert);
    views::setInteractive(alert, false);
    const auto positions = [&] { return QList<int>({screens->x(), away->x(), alert->x()}); };

    ASSERT_TRUE(session->setUserHeadpic({{"pic", threeSquares(10)}}));
    EXPECT_EQ(positions(), QList<int>({width, -width, 0}));
    EXPECT_EQ(session->tcUiKit()->windowsArray().first(), away);
    advance(0.1);
    support::screenshot("qq-head-picture-over-the-application");
    support::tap("取消");
    advance(0.2);
    EXPECT_FALSE(findByText("移动和缩放"));
    EXPECT_EQ(positions(), QList<int>({0, -width, 0}));
    EXPECT_TRUE(findByText("应用"));
    support::screenshot("qq-application-after-the-head-picture");
    alert->remove();
    away->remove();
}

TEST_F(HeadPictureScreen, TheKitHandsThePictureOverOnceWhenAsked) {
    ASSERT_TRUE(session->setUserHeadpic({{"pic", threeSquares(10)}}));
    TCUiKit &kit = *session->tcUiKit();
    ASSERT_TRUE(kit.window());
    EXPECT_TRUE(kit.timer().isActive());
    kit.onTimerSetPic();
    kit.onTimerSetPic();
    EXPECT_FALSE(kit.timer().isActive());
    EXPECT_FALSE(upload("选取", R"({"ret":0})").isNull());

    kit.doClose();
    EXPECT_FALSE(kit.window());
    EXPECT_FALSE(kit.keywindow());
}

TEST_F(HeadPictureScreen, APictureThatIsLargeAsPngGoesAsJpeg) {
    QImage noise(300, 300, QImage::Format_RGB32);
    std::generate_n(noise.bits(), noise.sizeInBytes(), std::minstd_rand());
    ASSERT_TRUE(session->didFinishedSetUserLocalPic(noise, ""));
    EXPECT_TRUE(awaitRequest(kUploadPath)
                    .body.contains("qqPic\"\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8"));
}

TEST(HeadPictureSteps, WaitForThePicture) {
    int offers = 0;
    const auto delegate = std::make_shared<SetHeadImageDelegate>(
        SetHeadImageDelegate{.didFinishedSetUserLocalPic = [&](const QImage &, const QString &) {
            ++offers;
            return std::optional(1);
        }});
    SetHeadImageViewController screen(delegate, "1", "");
    screen.selectBtnClick();
    screen.onTimer();
    screen.onClickApp();
    screen.removeNotifyView();
    advance(1);
    EXPECT_EQ(offers, 0);

    screen.setImage(threeSquares(10));
    screen.onTimer();
    EXPECT_EQ(offers, 1);
}

TEST(Nick, IsCutToTwentyFourColumns) {
    const auto shown = [](QChar character, int count) {
        return stringByTCTruncateWithDotAtLimit(QString(count, character), 24);
    };
    EXPECT_EQ(shown('a', 30), QString(23, 'a') + "…");
    EXPECT_EQ(shown(u'中', 12), QString(12, u'中'));
    EXPECT_EQ(shown(u'中', 13), QString(11, u'中') + "…");
}

TEST(Notice, FadesInStaysAndFadesOut) {
    platform::freezeClock();
    UINotifyView notice({}, "text");
    bool ended = false;
    notice.presentWithDuration(1, 0.5, [&] { ended = true; });
    advance(1.4);
    EXPECT_EQ(notice.currentOpacity(), 0.75);
    EXPECT_TRUE(notice.isAnimating());
    advance(0.7);
    EXPECT_EQ(notice.currentOpacity(), 0);
    EXPECT_TRUE(ended && !notice.isAnimating());
    EXPECT_NEAR(notice.findChild<views::Label *>()->geometry().center().x(), 140, 2);

    int fired = 0;
    performBlock(
        &notice, [&] { ++fired; }, 1);
    advance(0.9);
    EXPECT_EQ(fired, 0);
    advance(0.2);
    EXPECT_EQ(fired, 1);
    auto gone = std::make_unique<QObject>();
    performBlock(
        gone.get(), [&] { ++fired; }, 1);
    gone.reset();
    advance(2);
    EXPECT_EQ(fired, 1);
}

} // namespace
} // namespace qq
