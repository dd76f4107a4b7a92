#pragma once

#include "qq/screens/head_image_view_controller.h"
#include "qq/screens/web_view_kit.h"

namespace qq {

/// What the head-picture screen starts with.
struct HeadPicture {
    QImage image;
    QString fileName;
    Text userNick;
};

/// Shows a session's screens, and passes data on to them. Main thread.
class TCUiKit {
public:
    explicit TCUiKit(Text appId) : m_appId(std::move(appId)) {}
    ~TCUiKit() { doClose(); }
    Q_DISABLE_COPY_MOVE(TCUiKit)

    /// False without an image, and while the window is shown already.
    bool popSetHeadImageViewWnd(std::weak_ptr<SetHeadImageDelegate> delegate,
                                const HeadPicture &picture);
    /// The same screen without a window, for the caller to present. Null without an image.
    std::unique_ptr<SetHeadImageViewController>
    getHeadImageViewController(std::weak_ptr<SetHeadImageDelegate> delegate,
                               const HeadPicture &picture);
    /// The screen that was last handed out, while it lives and until `doClose`.
    SetHeadImageViewController *headImageViewController() const { return m_handedOut; }

    /// Both go to the head-picture screen, and are false without one. The data's key is "nick".
    bool setViewControllerData(const QVariantMap &data);
    bool setViewControllerResponse(const APIResponse &response);
    /// Closes the head-picture window.
    void doClose();

    /// The window of the dialog pages.
    TCWebViewKit &webViewKit() { return m_webViewKit; }

private:
    std::unique_ptr<SetHeadImageViewController>
    makeScreen(std::weak_ptr<SetHeadImageDelegate> delegate, const HeadPicture &picture,
               double handOverDelay) const;
    SetHeadImageViewController *screen() const { return m_shown ? m_shown : m_handedOut; }

    const Text m_appId;
    std::unique_ptr<ScreenWindow> m_window;
    QPointer<SetHeadImageViewController> m_shown;
    QPointer<SetHeadImageViewController> m_handedOut;
    TCWebViewKit m_webViewKit;
};

} // namespace qq
