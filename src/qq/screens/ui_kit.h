#pragma once

#include "qq/screens/head_image_view_controller.h"
#include "qq/screens/screen_window.h"
#include "qq/screens/web_view_kit.h"

namespace qq {

struct TencentLoginDelegate;
struct TCLoginViewDelegate;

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
    /// Closes the head-picture window, after bringing back the layers that it moved away.
    void doClose();
    /// Closes the window at once, and leaves the layers where they are.
    void closeWindow();

    /// Moves the application's layers out of sight at once, to the right, but for those already
    /// out of it, which the kit remembers and leaves where they are.
    void MoveOtherWindowOutOfFrame();
    /// Moves back at once every layer that `windowsArray` does not hold, and forgets those that
    /// were out of sight.
    void MoveOhterWindowIntoFrame();
    /// The head-picture window while it is shown, and the layers that were out of sight before it.
    QList<QWidget *> windowsArray() const;
    /// The window of the head-picture screen while it is shown; null otherwise.
    ScreenWindow *window() const { return m_window.get(); }
    /// What had the focus before that window came, and gets it back when it goes.
    QWidget *keywindow() const { return m_window ? m_window->earlierFocus() : nullptr; }
    /// The pending hand-over of the picture to the screen.
    const platform::Timer &timer() const { return m_timer; }
    /// Hands the picture and the nick that are waiting to the head-picture screen, whichever is
    /// shown or handed out; nothing waits after it.
    void onTimerSetPic();

    /// Shows the page in the web window, which replaces the page that it shows.
    bool popWebViewWnd(const QString &url, const Text &title, TCWebViewKit::Delegate delegate);
    /// The page without a window, for the caller to present. The window of the last page closes.
    std::unique_ptr<TCWebViewController> getWebViewController(const QString &url, const Text &title,
                                                              TCWebViewKit::Delegate delegate);
    /// Null until a page has been shown.
    TCWebViewKit *webViewKit() const { return m_webViewKit.get(); }

    /// The login page is the session's own, so neither of these shows anything.
    std::unique_ptr<views::ViewController> getLoginViewController(
        [[maybe_unused]] const QString &appId, [[maybe_unused]] const QStringList &permissions,
        [[maybe_unused]] const QString &serial, [[maybe_unused]] const QVariantMap &extraParams,
        [[maybe_unused]] std::weak_ptr<TencentLoginDelegate> newloginDelegate,
        [[maybe_unused]] std::weak_ptr<TCLoginViewDelegate> loginDelegate) const {
        return nullptr;
    }
    bool popLoginWnd([[maybe_unused]] const QString &appId,
                     [[maybe_unused]] const QStringList &permissions,
                     [[maybe_unused]] const QString &serial,
                     [[maybe_unused]] const QVariantMap &extraParams,
                     [[maybe_unused]] std::weak_ptr<TencentLoginDelegate> newloginDelegate,
                     [[maybe_unused]] std::weak_ptr<TCLoginViewDelegate> loginDelegate) const {
        return true;
    }

private:
    std::unique_ptr<SetHeadImageViewController>
    makeScreen(std::weak_ptr<SetHeadImageDelegate> delegate, const HeadPicture &picture,
               double handOverDelay);
    SetHeadImageViewController *screen() const { return m_shown ? m_shown : m_handedOut; }

    const Text m_appId;
    std::unique_ptr<ScreenWindow> m_window;
    /// The layers that were out of sight before the window came; the moves leave them alone.
    QList<QPointer<QWidget>> m_outOfScreen;
    QPointer<SetHeadImageViewController> m_shown;
    QPointer<SetHeadImageViewController> m_handedOut;
    std::unique_ptr<TCWebViewKit> m_webViewKit;
    platform::Timer m_timer;
    std::optional<HeadPicture> m_pendingPicture;
};

} // namespace qq
