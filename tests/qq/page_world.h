#pragma once

#include "qq_world.h"

#include "platform/views/alert.h"
#include "platform/views/web_view.h"
#include "support/screen.h"

namespace qq {

/// The same world with the window on the screen, and without a QQ application.
class PageWorld : public QQWorld {
protected:
    PageWorld() {
        support::showRoot();
        qqApp.schemes = {};
    }

    void servePage(const QString &path, const QString &script = {}) {
        const QString html = "<meta charset='utf-8'><script>" + script + "</script>";
        server.answer(path, {.body = html.toUtf8(), .contentType = "text/html"});
    }

    /// The web view that is on the screen, or null.
    static views::WebView *page() {
        for (auto *view : views::Window::shared().findChildren<views::WebView *>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }

    static QVariant evaluate(const QString &script) {
        const auto result = std::make_shared<std::optional<QVariant>>();
        if (page())
            page()->evaluate(script, [result](const QVariant &value) { *result = value; });
        EXPECT_TRUE(waitUntil([&] { return !page() || result->has_value(); }));
        return result->value_or(QVariant());
    }

    [[nodiscard]] static bool awaitPage() {
        // The view has its address a moment before it counts as loading, so the page is asked too.
        return waitUntil([] {
            return page() && !page()->isLoading() &&
                   evaluate("location.protocol != 'about:' && document.readyState") == "complete" &&
                   !page()->isLoading();
        });
    }

    /// Has the page go to `address`, and waits until the window's owner has been asked about it.
    static void go(const QString &address) {
        ASSERT_TRUE(awaitPage());
        const auto asked = std::make_shared<bool>(false);
        page()->shouldStartLoad = [asked, filter = page()->shouldStartLoad](
                                      const auto &url, auto type, const auto &source) {
            *asked = true;
            return filter(url, type, source);
        };
        page()->evaluate("location.href = " + scriptLiteral(address));
        ASSERT_TRUE(waitUntil([&] { return *asked; }));
    }

    /// Adds a frame of another site that fills the page and goes to `command`, and waits until
    /// the page has gone on to "/after" once the frame has asked, or has closed. It asks as it
    /// loads and, where the engine takes nothing of a frame's unasked, on the user's click, which
    /// only a test that runs `support::onDisplay` can give.
    void forgeInAFrame(const QString &command, bool click = false) {
        ASSERT_TRUE(awaitPage());
        stranger.answer("/frame", {.body = support::forgingFramePage(command, click),
                                   .contentType = "text/html"});
        servePage("/after");
        const qsizetype before = server.requests("/after").size();
        page()->evaluate(
            "onmessage = event => event.data == 'ready' ? document.title = 'ready' : location = " +
            scriptLiteral(server.url("/after")) +
            "; const frame = document.body.appendChild(document.createElement('iframe'));"
            "frame.style = 'position:fixed;left:0;top:0;width:100%;height:100%;border:0';"
            "frame.src = " +
            scriptLiteral(stranger.url("/frame")));
        if (click) {
            ASSERT_TRUE(waitUntil([] { return !page() || page()->title() == "ready"; }));
            if (page())
                support::clickWhenDrawn(*page());
        }
        ASSERT_TRUE(waitUntil([&] {
            support::finishAnimations();
            return !page() || server.requests("/after").size() > before;
        }));
    }

    static QString alertTitle() {
        return views::Alert::current() ? views::Alert::current()->content().title : QString();
    }

    support::LoopbackService stranger;
};

} // namespace qq
