#pragma once

#include "app/common/modal_screen.h"
#include "platform/views/label.h"
#include "platform/views/web_view.h"

namespace app {

/// The maker's forum in a web view. Closing it gives back the memory of the caches.
class WebViewController : public ModalScreen {
public:
    WebViewController();
    ~WebViewController() override;

    /// The page before the present one; none, with no earlier page.
    void backToPage();

protected:
    void viewForIPhone() override;

private:
    views::WebView *m_webView = nullptr;
    views::Label *m_failureLabel = nullptr;
};

} // namespace app
