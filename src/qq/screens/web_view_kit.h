#pragma once

#include "qq/screens/screen_window.h"
#include "qq/screens/web_view_controller.h"

namespace qq {

/// All are optional, and each may destroy the kit or open another page in it.
struct TCWebViewKitDelegate {
    /// The window has closed, after this error if a load failed. Not called for a page that the
    /// next one replaces, nor when the kit is destroyed.
    std::function<void(const std::optional<platform::Error> &)> didFinishedWithError;
    /// A load was cancelled again and again.
    std::function<void(const platform::Error &)> didLoadWithContentError;
    std::function<void(const platform::Error &)> didLoadWithNetworkError;
    /// The scheme and the host arrive in lower case. A command counts only where `mayCommand`:
    /// from the main frame, while it shows a page of the site that the window was opened for.
    std::function<bool(const platform::RawUrl &, bool mayCommand)> shouldStartLoad;
    std::function<bool(platform::Orientation)> allowsOrientation;
};

/// The client's web window, which slides in over the application. Main thread.
///
/// A page can call the page controls and the close operations by going to an address such as
/// "TCWebViewKit://setNavigationTitle-/My%20Page": the operation, with "-" for each ":", and then
/// its arguments.
class TCWebViewKit : public QObject {
public:
    using Delegate = std::weak_ptr<TCWebViewKitDelegate>;

    TCWebViewKit();
    /// Keeps the page for `open`.
    TCWebViewKit(QString url, Text title, Delegate delegate);

    /// Shows the page that the kit was last given, in a window that replaces the kit's own.
    void open();
    /// Keeps the page, and opens it.
    void openWithUrl(const QString &url, const Text &title, Delegate delegate = {});
    /// Loads into the page that is open, or opens the window.
    void loadReqURL(const QString &url, const Text &title, Delegate delegate);
    /// A page without a window, for the caller to present.
    std::unique_ptr<TCWebViewController>
    getViewControllerWithUrl(const QString &url, const Text &title, Delegate delegate);

    /// Both are ignored without a window, and while it is closing.
    void doClose();
    void doCloseWithNotAnimation();
    void closeWindow();
    bool isOpen() const { return m_window != nullptr; }

    /// Null without a page.
    TCWebViewController *webViewController() const { return m_page; }
    /// Runs the script in the page, later.
    void evaluateJavaScript(const QString &script);

    /// The page controls. A button runs its script in the page.
    void setLeftNavigationBarButton(const QString &title, const QString &script);
    void setRightNavigationBarButton(const QString &title, const QString &script);
    void setNavigationTitle(const QString &title);
    void setNavigationBarHidden(bool hidden, bool animated);

    /// Slides the application's other layers out of sight, to the right. This window stays, and so
    /// do the layers that are out of sight already, which the kit remembers.
    void MoveOtherWindowOutOfFrame();
    /// Brings back what the last moves took away, and forgets what they left alone.
    void MoveOhterWindowIntoFrame(bool animated);
    /// The layers that the moves leave alone: this window while it is open, and those remembered.
    QList<QWidget *> windowsArray() const;

    /// The screen upright: the shorter side is the width.
    static QRect screenRectOrientationIndependent();

private:
    void dropPage();
    void onClickClose();
    void pageDidClose(const std::optional<platform::Error> &error);
    void pageDidFail(const platform::Error &error);
    bool pageShouldLoad(const platform::RawUrl &url, bool mayCommand);
    void performPageCall(const QString &operation, const QStringList &arguments);
    QWidget *scriptButton(const QString &title, const QString &script);

    QString m_requestUrl;
    Text m_webTitle;
    Delegate m_delegate;
    const std::shared_ptr<TCWebViewControllerDelegate> m_pageDelegate;
    QPointer<TCWebViewController> m_page;
    QPointer<TCWebNavigationController> m_navigation;
    std::unique_ptr<ScreenWindow> m_window;
    QList<QPointer<QWidget>> m_outOfScreen;
    bool m_isClosing = false;
};

} // namespace qq
