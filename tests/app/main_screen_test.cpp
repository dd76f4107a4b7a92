#include "app/common/image_archive.h"
#include "app/home/main_view_controller.h"
#include "app/launched_app.h"
#include "app/network/current_network.h"
#include "app/screens/help_view_controller.h"
#include "platform/application/lifecycle.h"
#include "platform/random.h"
#include "platform/storage/files.h"
#include "platform/views/alert.h"
#include "support/loopback_service.h"
#include "support/plain_archive.h"
#include "ui/drawer/drawer_controller.h"

#include <QDir>

namespace app {
namespace {

using namespace support;
using platform::UserDefaults;
using testing::ElementsAre;
using testing::IsEmpty;

const QString kOff = "开启无广告模式";
const QString kOn = "无广告模式已开启";
const QString kInstallPrompt = "安装描述文件后请重启手机Wifi";

class MainScreen : public LaunchedApp {
protected:
    static ui::DrawerController *drawer() {
        return qobject_cast<ui::DrawerController *>(views::Window::shared().rootViewController());
    }

    static MainView *mainView() {
        return dynamic_cast<MainViewController &>(*drawer()->centerViewController()).mainView();
    }

    static QString figure() { return mainView()->figureLabel->text(); }

    /// Whether the background shows the skin's pixels, whether it was drawn or read back.
    static bool showsSkin(const QString &name) {
        const auto pixels = [](const platform::Picture &picture) {
            return picture.toImage().convertToFormat(QImage::Format_ARGB32);
        };
        return pixels(mainView()->bgView->picture()) == pixels(platform::Picture::named(name));
    }

    static void installAndSwitchOn() {
        tap(kOff);
        tap("安装");
        tap(kOff);
        advance(1);
    }
};

TEST_F(MainScreen, TheFirstLaunchHoldsThenGuidesThenAsksForARating) {
    set("device/battery", "0.15");
    launch();
    advance(1.9);
    EXPECT_TRUE(shows("启动画面"));
    screenshot("launch");
    EXPECT_TRUE(UserDefaults::standard().flag("firstLaunch"));
    EXPECT_EQ(drawer()->leftDrawerViewController(), nullptr);
    advance(0.1);
    EXPECT_TRUE(shows("电量不足20%"));
    tap("确定");

    advance(2.4);
    EXPECT_FALSE(shows("评分走起"));
    advance(2);
    screenshot("rating");
    tap("评分走起");
    EXPECT_THAT(browser.opened, ElementsAre("itms-apps://store.quorbela.invalid/app/id1000000001"));

    for (int page = 1; page < 4; ++page) {
        EXPECT_TRUE(shows("跳过"));
        drag({180, 500}, {180, 300}, 0.2);
        finishAnimations();
    }
    EXPECT_FALSE(shows("跳过"));
    screenshot("guide-last");
    tap("立即体验");
    EXPECT_EQ(figure(), "0000");
    EXPECT_DOUBLE_EQ(drawer()->maximumLeftDrawerWidth(), 0.7 * 375);
}

TEST_F(MainScreen, AnInstalledNetworkIsSwitchedAndStaysSoAfterARestart) {
    ASSERT_EQ(inEarlierLaunch([this] {
                  launchToMainScreen();
                  tap(kOff);
                  tap("取消");
                  tap(kOff);
                  pressKey(Qt::Key_Escape);
                  EXPECT_THAT(browser.opened, IsEmpty());

                  tap(kOff);
                  tap("安装");
                  EXPECT_THAT(
                      browser.opened,
                      ElementsAre("http://profiles.quorbela.invalid/"
                                  "ssid.php?ssid=HomeNet&sign=f78a0ab311f60ace582cb84b40ccc44d"));
                  tap(kOff);
                  advance(0.9);
                  EXPECT_TRUE(shows("广告过滤开启成功"));
                  screenshot("switched");
                  advance(0.1);
                  EXPECT_EQ(views::Alert::current(), nullptr);
              }),
              0);

    launchToMainScreen();
    tap(kOn);
    finishAnimations();
    EXPECT_TRUE(shows("广告过滤已关闭"));
    advance(1);
    set("device/ssid", "homenet");
    tap(kOff);
    EXPECT_TRUE(shows(kInstallPrompt));
}

TEST_F(MainScreen, TheConfirmationGoesOnlyByItselfOrByItsButton) {
    launchToMainScreen();
    installAndSwitchOn();
    tap(kOn);
    tapAt({180, 100});
    pressKey(Qt::Key_Escape);
    finishAnimations();
    EXPECT_TRUE(shows("广告过滤已关闭"));
    screenshot("confirmation");
    advance(1);
    EXPECT_EQ(views::Alert::current(), nullptr);

    tap(kOff);
    tap("广告过滤开启成功");
    EXPECT_EQ(views::Alert::current(), nullptr);
}

TEST_F(MainScreen, WithoutANamedWifiNetworkNothingIsOpenedOrStored) {
    launchToMainScreen();
    set("device/ssid", "");
    for (const QString network : {"wifi", "cellular", "none"}) {
        setNetwork(network);
        tap(kOff);
        EXPECT_TRUE(shows("Quorbela广告只支持WIFI网络")) << network.toStdString();
        tap("确定");
    }
    EXPECT_THAT(browser.opened, IsEmpty());
    EXPECT_THAT(WifiSave::shareWifiSave().loadAllWifiModel(), IsEmpty());
}

TEST_F(MainScreen, TheProfileServiceDecodesTheTextThatWasSigned) {
    LoopbackService service;
    set("app/profile_service", service.url());
    for (const auto &[ssid, sign] :
         {std::pair{"Cafe & Bar+1#%41", "359ee3438c9d76c9d57b17a86d6b321b"},
          {"咖啡厅", "f146c263a095f8f65745e51d4f1c58bb"}}) {
        set("device/ssid", ssid);
        const int count = int(service.requests().size());
        platform::sendHttp({.url = profileAddress(currentNetwork().value()).text()}, nullptr, {});
        ASSERT_TRUE(service.waitForRequests(count + 1, "/ssid.php"));
        EXPECT_EQ(service.requests().last().query,
                  (QMap<QString, QString>{{"ssid", ssid}, {"sign", sign}}));
    }
}

TEST_F(MainScreen, RepairForgetsTheNetworkAndTheSwitchStaysOff) {
    launchToMainScreen();
    installAndSwitchOn();
    openMenuRow("问题修复");
    EXPECT_TRUE(shows("问题已修复，请重新安装描述文件后再次开启"));
    tap("确定");
    closeMenu();
    tap("帮助");
    tap("返回");
    tap(kOff);
    tap("安装");
    tap(kOff);
    EXPECT_TRUE(shows(kOn));
}

TEST_F(MainScreen, AfterAResetTheLabelClimbsBackToTheCount) {
    UserDefaults::standard().set("NUMBERVALUE", "4");
    launchToMainScreen();
    platform::setRandomSource([] { return 5; });
    advance(300);
    EXPECT_EQ(figure(), "0007");

    openMenuRow("设置中心");
    tap("拦截次数清零");
    EXPECT_TRUE(shows("拦截次数已清零"));
    advance(1);
    tap("返回");
    QStringList figures = {figure()};
    for (int step = 0; step < 4; ++step) {
        advance(300);
        figures.append(figure());
    }
    EXPECT_THAT(figures, ElementsAre("0000", "0003", "0006", "0009", "0010"));
}

TEST_F(MainScreen, TheCountCarriesOnThroughTheGuideAndARestart) {
    platform::setRandomSource([] { return 1; });
    ASSERT_EQ(inEarlierLaunch([this] {
                  UserDefaults::standard().set("NUMBERVALUE", "12343");
                  launchToMainScreen();
                  advance(300);
                  openMenuRow("新手教程");
                  tap("跳过");
                  EXPECT_EQ(figure(), "12345");
                  advance(300);
                  platform::terminateApplication();
              }),
              0);
    launchToMainScreen();
    EXPECT_EQ(figure(), "12347");
    advance(300);
    EXPECT_EQ(figure(), "12349");
}

TEST_F(MainScreen, ASkinAndAPhotoSurviveARestart) {
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(Qt::green);
    ASSERT_EQ(inEarlierLaunch([&] {
                  ASSERT_TRUE(
                      platform::writeFile(homePath("Pictures/me.png"), platform::encodePng(photo)));
                  launchToMainScreen();
                  openMenuRow("皮肤中心");
                  tap("皮肤5");
                  tap("返回");
                  for (const QString text : {"头像", "照片库", "me.png", "选取"})
                      tap(text);
              }),
              0);
    launchToMainScreen();
    EXPECT_TRUE(showsSkin("background5"));
    openMenuRow("皮肤中心");
    EXPECT_EQ(findByText("已选择")->parent(), findByText("皮肤5"));
    tap("返回");
    finishAnimations();
    EXPECT_EQ(screenshot().pixelColor(131, 83), Qt::green);
}

/// The bytes of the image that a keyed archive holds as its root object, and the name of its class;
/// read by the property-list library, so that the application's own reader takes no part.
std::pair<QByteArray, QString> archivedRootImage(const QByteArray &bytes) {
    const support::PlainArchive archive(bytes);
    std::pair<QByteArray, QString> found;
    plist_t root = archive.root();
    if (plist_get_node_type(root) != PLIST_DICT)
        return found;
    found.second = support::PlainArchive::text(
        plist_dict_get_item(archive.object(plist_dict_get_item(root, "$class")), "$classname"));
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root, &iterator);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, iterator, &key, &value);
        if (!key)
            break;
        std::free(key);
        value = archive.object(value);
        if (plist_get_node_type(value) == PLIST_DATA) {
            uint64_t length = 0;
            const char *data = plist_get_data_ptr(value, &length);
            found.first = QByteArray(data, qsizetype(length));
        }
    }
    std::free(iterator);
    return found;
}

TEST_F(MainScreen, ASkinIsArchivedAsItsPixelsAndAnOlderArchiveStillLoads) {
    const QString documents = platform::documentsDirectory();
    ASSERT_EQ(inEarlierLaunch([&] {
                  launchToMainScreen();
                  openMenuRow("皮肤中心");
                  tap("皮肤3");
                  const auto saved = platform::readFile(documents + "/background3.jpg");
                  ASSERT_TRUE(saved);
                  const auto [bytes, className] = archivedRootImage(*saved);
                  EXPECT_EQ(className, "Image");
                  const QImage image = QImage::fromData(bytes);
                  EXPECT_EQ(image.size(), platform::Picture::named("background3").toImage().size());
              }),
              0);
    launchToMainScreen();
    EXPECT_TRUE(showsSkin("background3"));

    // An archive that holds only the skin's name, as earlier versions wrote it.
    const QByteArray older = QByteArray::fromBase64("YnBsaXN0MDDUAQIDBAUGBwpYJHZlcnNpb25ZJGFyY2hpdm"
                                                    "VyVCR0b3BYJG9iamVjdHMSAAGGoF8QD05TS2V5ZWRBcmNo"
                                                    "aXZlctEICVRyb290gAGkCwwRElUkbnVsbNINDg8QVG5hbW"
                                                    "VWJGNsYXNzgAKAA1tiYWNrZ3JvdW5kNNITFBUWWiRjbGFz"
                                                    "c25hbWVYJGNsYXNzZXNVSW1hZ2WiFRdYTlNPYmplY3QIER"
                                                    "okKTI3SUxRU1heY2hvcXN/hI+YnqEAAAAAAAABAQAAAAAA"
                                                    "AAAYAAAAAAAAAAAAAAAAAAAAqg==");
    ASSERT_TRUE(platform::writeFile(documents + "/background4.jpg", older));
    EXPECT_EQ(getImageWithSaveBGViewName("background4.jpg").name(), "background4");
}

TEST_F(MainScreen, DamagedFilesAreMovedAsideAndTheRestIsKept) {
    const QStringList names = {"Model.sqlite", "text.data", "background3.jpg", "userPhoto.jpg"};
    for (const QString &name : names)
        ASSERT_TRUE(platform::writeFile(platform::documentsDirectory() + '/' + name,
                                        QByteArray(2000, 'x')));
    UserDefaults::standard().set("NUMBERVALUE", "137");
    UserDefaults::standard().set("change", true);
    UserDefaults::standard().set("BGImageName", "background3.jpg");

    launchToMainScreen();
    EXPECT_EQ(figure(), "0137");
    EXPECT_EQ(mainView()->bgView->picture().name(), "background3");
    installAndSwitchOn();
    EXPECT_TRUE(shows(kOn));
    tap("菜单");
    for (const QString &name : names)
        EXPECT_TRUE(platform::readFile(platform::documentsDirectory() + '/' + name + ".damaged"))
            << name.toStdString();
}

TEST_F(MainScreen, AWrongBackgroundNameLeavesTheFileThatItNames) {
    const QString path = platform::documentsDirectory() + "/Model.sqlite";
    ASSERT_TRUE(WifiSave(path).addWifi({"a", "1"}));
    UserDefaults::standard().set("change", true);
    UserDefaults::standard().set("BGImageName", "Model.sqlite");
    launchToMainScreen();
    EXPECT_EQ(mainView()->bgView->picture().name(), "background1");
    EXPECT_TRUE(WifiSave(path).findWifiBySSID("a", "1"));
}

TEST_F(MainScreen, ItsOperationsReachTheCounterTheMenuAndTheOtherScreens) {
    launchToMainScreen();
    auto *main = dynamic_cast<MainViewController *>(
        dynamic_cast<ui::DrawerController *>(delegate.window().rootViewController())
            ->centerViewController());
    ASSERT_NE(main, nullptr);
    main->changeFigure(42);
    EXPECT_EQ(main->mainView()->figureLabel->text(), "0042");
    InterceptCounter::addNumber(7);
    EXPECT_EQ(platform::UserDefaults::standard().text("NUMBERVALUE"), "7");
    EXPECT_EQ(InterceptCounter::getNumberValue(), 7);
    EXPECT_TRUE(InterceptCounter::filePath().endsWith("/Documents/text.data"));

    main->controllerLeftView();
    support::finishAnimations();
    EXPECT_TRUE(shows("皮肤中心"));
    main->controllerLeftView();
    support::finishAnimations();
    main->enterHelp();
    support::finishAnimations();
    EXPECT_TRUE(shows("视频广告为什么屏蔽不了"));
    EXPECT_EQ(HelpViewController::titleArray().size(), 6);
}

TEST(Registry, ReplacesAStoreThatCannotBeOpened) {
    const QString path = platform::documentsDirectory() + "/Model.sqlite";
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_TRUE(WifiSave(path).addWifi({"a", "1"}));
    EXPECT_TRUE(QDir(path + ".damaged").exists());
}

TEST(Registry, KeepsDuplicatesDeletesBySsidAndRetriesAFailedSave) {
    const QString path = platform::documentsDirectory() + "/Model.sqlite";
    WifiSave registry(path);
    for (const Wifi &wifi : {Wifi{"a'b", "1"}, Wifi{"a'b", "2"}, Wifi{"c", "3"}, Wifi{"c", "3"}})
        EXPECT_TRUE(registry.addWifi(wifi));
    EXPECT_FALSE(registry.findWifiBySSID("c", "1"));
    registry.deleteWifi({"a'b", "1"});
    {
        const LogCapture log;
        const FullDisk full;
        EXPECT_FALSE(registry.addWifi({"d", "4"}));
    }
    EXPECT_TRUE(registry.saveContext());
    EXPECT_THAT(WifiSave(path).loadAllWifiModel(),
                ElementsAre(Wifi{"c", "3"}, Wifi{"c", "3"}, Wifi{"d", "4"}));
}

} // namespace
} // namespace app
