#include "app/app_delegate.h"
#include "platform/application/command_line.h"
#include "platform/application/lifecycle.h"
#include "platform/application/single_instance.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/net/url_opening.h"
#include "platform/pictures/picture.h"
#include "platform/quiet_warnings.h"
#include "platform/views/window.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUsageStatus = 2;

int complain(const QString &problem, int status = EXIT_FAILURE) {
    platform::log("quorbela: " + problem);
    return status;
}

int handOver(const QString &url) {
    const platform::Result<void> handed = platform::SingleInstance::handOver(url);
    return handed ? EXIT_SUCCESS : complain(handed.error().description());
}

bool hasDisplay() {
    return std::ranges::any_of(std::array{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                               [](const char *name) { return !qEnvironmentVariableIsEmpty(name); });
}

/// Qt aborts, with a page of advice, when the display that is named does not answer.
std::unique_ptr<QApplication> openDisplay(int &argc, char **argv) {
    QStringList warnings;
    std::unique_ptr<QApplication> application;
    {
        const platform::QuietWarnings quiet([&warnings](QtMsgType type, const QString &message) {
            if (type == QtFatalMsg)
                std::_Exit(complain("cannot open the display: " +
                                    warnings.value(0, message).simplified()));
            warnings.append(message);
        });
        application = std::make_unique<QApplication>(argc, argv);
    }
    std::ranges::for_each(warnings, platform::log);
    return application;
}

/// Another start of the program has brought the user back, perhaps with a companion's answer.
void comeForward(const QString &url) {
    views::Window &window = views::Window::shared();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    if (!url.isEmpty())
        platform::deliverUrl(platform::RawUrl(url));
}

} // namespace

int main(int argc, char **argv) {
    const auto command = platform::applyCommandLine(QStringList(argv + 1, argv + argc));
    if (!command)
        return complain(command.error().description(), kUsageStatus);
    if (command->answer) {
        std::puts(qUtf8Printable(*command->answer));
        return EXIT_SUCCESS;
    }
    const QString url = command->url.value_or("");
    if (platform::SingleInstance::isRunning())
        return handOver(url);
    if (!hasDisplay())
        return complain("there is no display: neither DISPLAY nor WAYLAND_DISPLAY is set");

    int ownArguments = 1;
    const auto application = openDisplay(ownArguments, argv);
    QApplication::setDesktopFileName("quorbela");
    QApplication::setWindowIcon(QPixmap::fromImage(platform::Picture::named("quorbela").toImage()));

    platform::SingleInstance instance;
    if (!instance.claim(comeForward))
        return handOver(url);
    platform::quitOnSignals();

    app::AppDelegate delegate;
    delegate.didFinishLaunching();
    delegate.window().driveLifecycle();
    if (!url.isEmpty())
        platform::callLater([url] { platform::deliverUrl(platform::RawUrl(url)); });
    QApplication::exec();

    // A signal leaves the window up. The quit may wait a while for answers on their way, and what
    // the user did meanwhile would start work that nothing is left to finish.
    views::Window::shared().endLifecycle();
    platform::terminateApplication();
    // All is saved. The singletons and their threads last as long as the process, so it ends
    // without tearing them down.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
