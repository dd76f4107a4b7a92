#include "app/app_delegate.h"
#include "app/home/home_drawer.h"
#include "bench/ratio.h"
#include "platform/clock.h"
#include "platform/storage/user_defaults.h"
#include "support/daemon.h"
#include "support/environment.h"
#include "support/screen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <ctime>
#include <malloc.h>

namespace {

using namespace support;

double residentKilobytes(qint64 process) {
    QFile status(QString("/proc/%1/status").arg(process));
    status.open(QIODevice::ReadOnly);
    return QString(status.readAll()).section("VmRSS:", 1).section("kB", 0, 0).toDouble();
}

/// An X server whose pixels can be watched.
class Stage {
public:
    std::unique_ptr<Daemon> start(const QString &program) const {
        return std::make_unique<Daemon>(
            "env", QStringList{m_display, "QT_QPA_PLATFORM=xcb",
                               QCoreApplication::applicationDirPath() + program});
    }

    /// The bottom right pixel, which is the end of the server's file. Black without a window.
    static QByteArray corner() {
        QFile pixels(homePath("run/Xvfb_screen0"));
        pixels.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        pixels.seek(pixels.size() - 4);
        return pixels.read(3);
    }

    static void waitForChange(const QByteArray &from) {
        while (corner() == from)
            QThread::usleep(200);
    }

private:
    Daemon m_server{
        "Xvfb",
        {"-displayfd", "1", "-screen", "0", "375x667x24", "-fbdir", homePath("run"), "-noreset"}};
    const QByteArray m_display = "DISPLAY=:" + m_server.nextLine();
};

void measureStart() {
    constexpr double kHold = 2;
    const Stage stage;
    const QByteArray black(3, 0);
    const auto measure = [&](const QString &program, bool hasLaunchPicture) {
        std::unique_ptr<Daemon> process;
        const auto start = [&] {
            process = stage.start(program);
            Stage::waitForChange(black);
            if (hasLaunchPicture)
                Stage::waitForChange(Stage::corner());
        };
        const auto clear = [&] {
            process.reset();
            while (Stage::corner() != black)
                QThread::msleep(1);
        };
        const double time = bench::seconds(start, 7, clear);
        // At one second the start's work may still be settling; at six the rating prompt is up
        // and what the main screen holds for as long as it stays.
        QThread::sleep(1);
        const double early = residentKilobytes(process->processId());
        QThread::sleep(5);
        return std::tuple(time, early, residentKilobytes(process->processId()));
    };
    const auto [emptyTime, emptyEarly, emptyLater] = measure("/empty_window", false);
    const auto [time, early, later] = measure("/../quorbela", true);
    bench::reportAtMost("time to the first usable frame less the hold, to an empty window's",
                        (time - kHold) / emptyTime, 3);
    bench::reportAtMost("resident memory on the main screen a second after its first frame, to "
                        "an empty window's",
                        early / emptyEarly, 2.5);
    bench::reportAtMost("resident memory on the main screen six seconds after its first frame, "
                        "to an empty window's",
                        later / emptyLater, 2);
}

double percentOfACore(int seconds) {
    const std::clock_t before = std::clock();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * double(std::clock() - before) / CLOCKS_PER_SEC / seconds;
}

void measureFrames() {
    views::Window &window = views::Window::shared();
    window.setRootViewController(app::makeHomeDrawer(0.7));
    window.show();
    percentOfACore(1);
    bench::reportAtMost("share of a core on the main screen", percentOfACore(4), 5, "%");
    window.showMinimized();
    percentOfACore(1);
    bench::reportAtMost("share of a core when minimised", percentOfACore(2), 0.1, "%");
    window.showNormal();
    settle();

    const auto millisecondsPerFrame = [](const std::function<void()> &change) {
        return 1000 * bench::seconds(
                          [&] {
                              views::renderAnimationFrame();
                              change();
                              QCoreApplication::processEvents();
                          },
                          101, [] { platform::advanceClock(1.0 / 60); });
    };
    platform::freezeClock();
    bench::reportAtMost("a frame of the main screen's animation", millisecondsPerFrame([] {}), 2,
                        "ms");
    QPoint finger(20, 400);
    press(finger);
    bench::reportAtMost("a frame of a drawer drag",
                        millisecondsPerFrame([&] { moveTo(finger += QPoint(2, 0)); }), 2, "ms");
    release(finger);
}

void visitEveryScreen() {
    // A screen that cannot be reached would leave the figure level for the wrong reason.
    const auto go = [](const QStringList &texts) {
        for (const QString &text : texts) {
            finishAnimations();
            if (!findByText(text))
                qFatal("Nothing says %s; the screen has: %s", qUtf8Printable(text),
                       qUtf8Printable(visibleTexts().join(" | ")));
            tap(text);
            finishAnimations();
        }
    };
    go({"分享", "取消", "帮助"});
    for (const QString topic : {"点击安装按钮后,安装过程未完成的问题修复", "视频广告为什么屏蔽不了",
                                "网络为什么无法连接", "描述文件为什么一直提示安装",
                                "安装描述文件后，为什么Wi-Fi连接不上了", "安装描述文件的过程"})
        go({topic, "返回"});
    go({"返回", "反馈", "返回", "论坛", "返回"});
    // The menu's rows, with the two that answer in an alert and the photo sheet.
    const QList<QStringList> rows = {
        {"皮肤中心", "返回"}, {"设置中心", "返回"},     {"关于我们", "返回"}, {"新手教程", "跳过"},
        {"问题修复", "确定"}, {"评价我们", "下次再说"}, {"头像", "取消"}};
    for (const QStringList &row : rows) {
        if (!findByText(row.first()))
            go({"菜单"});
        go(row);
    }
    if (findByText("皮肤中心")) {
        tapAt({views::Window::shared().width() - 10, 100});
        finishAnimations();
    }
}

void measureVisits() {
    app::AppDelegate delegate;
    delegate.didFinishLaunching();
    advance(5);
    advance(2);
    tap("下次再说");
    struct Memory {
        double heap, resident;
    };
    const auto memoryAfter = [](int rounds) {
        for (int round = 0; round < rounds; ++round)
            visitEveryScreen();
        settle();
        const struct mallinfo2 heap = mallinfo2();
        return Memory{double(heap.uordblks + heap.hblkhd),
                      residentKilobytes(QCoreApplication::applicationPid())};
    };
    // The first rounds fill the caches of pictures and glyphs. The heap counts what is still
    // held; the resident size also counts what the web engine allocates on its own.
    const Memory before = memoryAfter(10);
    const Memory after = memoryAfter(100);
    bench::reportAtMost("heap after 100 more visits to every screen, to that after 10",
                        after.heap / before.heap, 1.1);
    bench::reportAtMost("resident memory after 100 more visits to every screen, to that after 10",
                        after.resident / before.resident, 1.1);
}

} // namespace

void bench::run(const QStringList &) {
    platform::UserDefaults::standard().set("firstLaunch", true);
    std::ignore = platform::UserDefaults::standard().synchronize();
    measureStart();
    measureFrames();
    measureVisits();
}
