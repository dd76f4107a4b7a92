#pragma once

#include "qq_world.h"

#include "platform/views/alert.h"
#include "platform/views/web_view.h"
#include "support/forged_pages.h"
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

    /// Has the window show, by the program's own load of an address of its site, each forgery of
    /// `command`, with and without the user's click where it takes one, which only a test that runs
    /// `support::onDisplay` can give; each waits until the page has gone on, or has closed, and a
    /// window that a forgery closed is opened again with `open` for the next.
    void forgeEachWay(const QString &command, const std::function<void()> &open) {
        for (qsizetype row = 0; row < support::kForgeries.size(); ++row) {
            const support::Forgery &forgery = support::kForgeries[row];
            for (const bool click : {false, true}) {
                if (click && !forgery.clicks)
                    continue;
                SCOPED_TRACE(std::string(forgery.name) + (click ? ", clicked" : ""));
                if (!page()) {
                    open();
                    support::finishAnimations();
                }
                ASSERT_TRUE(awaitPage());
                // Each row has an address of its own, so that what waits for the click is its page.
                const QString path = QString("/forged-page-%1-%2").arg(row).arg(int(click));
                const support::ForgedPage forged(server, stranger, path, command, forgery, click);
                page()->load({.url = server.url(path)});
                if (click) {
                    ASSERT_TRUE(waitUntil([&] {
                        return !page() || (page()->url().text() == server.url(path) &&
                                           page()->title() == "ready");
                    }));
                    if (page())
                        support::clickWhenDrawn(*page());
                }
                ASSERT_TRUE(waitUntil([&] {
                    support::finishAnimations();
                    return !page() || forged.hasGoneOn(page());
                }));
                EXPECT_TRUE(page()) << "closed by the forgery";
            }
        }
    }

    static QString alertTitle() {
        return views::Alert::current() ? views::Alert::current()->content().title : QString();
    }

    support::LoopbackService stranger;
};

} // namespace qq
