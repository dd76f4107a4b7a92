#include "qq/screens/ui_kit.h"

#include "qq/core/tc_api_tool.h"

namespace qq {
namespace {

// A large picture takes a moment to prepare, so the screen comes first and the picture after it.
constexpr double kWindowHandOverDelay = 0.01;
constexpr double kControllerHandOverDelay = 0.1;

} // namespace

bool TCUiKit::popSetHeadImageViewWnd(std::weak_ptr<SetHeadImageDelegate> delegate,
                                     const HeadPicture &picture) {
    if (picture.image.isNull() || m_window)
        return false;
    MoveOtherWindowOutOfFrame();
    auto controller = makeScreen(std::move(delegate), picture, kWindowHandOverDelay);
    m_shown = controller.get();
    m_window = std::make_unique<ScreenWindow>(std::move(controller), [](auto orientation) {
        return orientation == platform::Orientation::Portrait;
    });
    return true;
}

std::unique_ptr<SetHeadImageViewController>
TCUiKit::getHeadImageViewController(std::weak_ptr<SetHeadImageDelegate> delegate,
                                    const HeadPicture &picture) {
    if (picture.image.isNull())
        return nullptr;
    auto controller = makeScreen(std::move(delegate), picture, kControllerHandOverDelay);
    m_handedOut = controller.get();
    return controller;
}

bool TCUiKit::setViewControllerData(const QVariantMap &data) {
    return screen() && screen()->setViewControllerData(data);
}

bool TCUiKit::setViewControllerResponse(const APIResponse &response) {
    return screen() && screen()->setViewControllerResponse(response);
}

bool TCUiKit::popWebViewWnd(const QString &url, const Text &title,
                            TCWebViewKit::Delegate delegate) {
    if (m_webViewKit)
        m_webViewKit->openWithUrl(url, title, std::move(delegate));
    else
        (m_webViewKit = std::make_unique<TCWebViewKit>(url, title, std::move(delegate)))->open();
    return true;
}

std::unique_ptr<TCWebViewController>
TCUiKit::getWebViewController(const QString &url, const Text &title,
                              TCWebViewKit::Delegate delegate) {
    if (m_webViewKit)
        m_webViewKit->doClose();
    m_webViewKit = std::make_unique<TCWebViewKit>();
    return m_webViewKit->getViewControllerWithUrl(url, title, std::move(delegate));
}

void TCUiKit::MoveOtherWindowOutOfFrame() {
    for (QWidget *layer : TcApiTool::windowsOutOfScreen()) {
        if (!m_outOfScreen.contains(layer))
            m_outOfScreen.append(layer);
    }
    TcApiTool::MoveAllWindowOutOfScreen(windowsArray(), false);
}

void TCUiKit::MoveOhterWindowIntoFrame() {
    TcApiTool::MoveAllWindowIntoScreen(windowsArray(), false);
    m_outOfScreen.clear();
}

QList<QWidget *> TCUiKit::windowsArray() const {
    QList<QWidget *> layers;
    for (QWidget *layer : m_outOfScreen) {
        if (layer)
            layers.append(layer);
    }
    if (m_window)
        layers.append(m_window->layer());
    return layers;
}

void TCUiKit::doClose() {
    if (m_window) {
        MoveOhterWindowIntoFrame();
        closeWindow();
    }
    m_handedOut = nullptr;
}

void TCUiKit::closeWindow() {
    if (!m_window)
        return;
    if (m_shown)
        TCDataReport::reportData(0,
                                 m_shown->nick() ? ReportAction::HeadPictureClosedWithNick
                                                 : ReportAction::HeadPictureClosedWithoutNick,
                                 m_appId);
    m_window.reset();
    m_shown = nullptr;
    m_timer.stop();
    m_pendingPicture.reset();
}

void TCUiKit::onTimerSetPic() {
    m_timer.stop();
    const std::optional<HeadPicture> picture = std::exchange(m_pendingPicture, std::nullopt);
    SetHeadImageViewController *target = screen();
    if (!picture || !target)
        return;
    if (hasContent(picture->userNick))
        target->setNick(*picture->userNick);
    if (!picture->image.isNull())
        target->setImage(picture->image);
}

std::unique_ptr<SetHeadImageViewController>
TCUiKit::makeScreen(std::weak_ptr<SetHeadImageDelegate> delegate, const HeadPicture &picture,
                    double handOverDelay) {
    auto controller = std::make_unique<SetHeadImageViewController>(std::move(delegate), m_appId,
                                                                   picture.fileName);
    if (hasContent(picture.userNick))
        controller->setNick(*picture.userNick);
    m_pendingPicture = picture;
    m_timer.start(handOverDelay, [this] { onTimerSetPic(); });
    TCDataReport::reportData(0, ReportAction::HeadPictureShown, m_appId);
    return controller;
}

} // namespace qq
