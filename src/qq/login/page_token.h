#pragma once

#include "qq/core/values.h"

#include <QPointer>

namespace views {
class WebView;
}

namespace qq {

/// Puts the user's encrypted token where QZone's pages look for it: in their local storage, under
/// "OPENID_APPID". It loads their root page out of sight to do so. One shared instance, which
/// lasts as long as the process; main thread.
class TCWebViewLoadJs {
public:
    static TCWebViewLoadJs &getInstance();
    /// Ends a running load and forgets the values, so that the shared instance is as it was made.
    static void clear();

    Q_DISABLE_COPY_MOVE(TCWebViewLoadJs)

    /// Does nothing unless all three are there. It replaces a load that is still running, and tells
    /// nobody how it ends.
    void loadJS(const Text &appId, const Text &openId, const Text &key);
    bool isLoading() const { return !m_webView.isNull(); }

private:
    TCWebViewLoadJs() = default;
    ~TCWebViewLoadJs() = default;

    void discardWebView();

    Text m_appId;
    Text m_openId;
    Text m_key;
    QPointer<views::WebView> m_webView;
};

} // namespace qq
