#pragma once

#include "support/loopback_service.h"

#include <QString>

namespace views {
class WebView;
}

namespace support {

/// A style sheet by which a page's frame or link fills it. Its page is drawn in
/// `kDrawnColour`, by a picture, which the engine counts as the page's content, so that
/// `clickWhenDrawn` can tell when it takes clicks.
inline const QString kFillingStyle =
    "<style>html,body{margin:0;height:100%}body{background:url(\"data:image/svg+xml,<svg "
    "xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' "
    "fill='%23f0f4ff'/></svg>\")}iframe,body>a{position:fixed;left:0;top:0;width:100%;"
    "height:100%;border:0;display:block}</style>";

/// The ways in which a stranger's frame goes to a page's command, and in which a stranger's
/// document without an origin of its own, or a load that passes through a stranger, goes there by
/// the page site's own redirect to it. Every page that takes commands runs each of them, with and
/// without the user's click (`clicks`).
struct Forgery {
    enum class Way {
        /// A stranger's frame that sends the page to the command itself.
        StrangersFrame,
        /// A "data:" frame that a stranger's frame makes.
        DataFrame,
        /// A sandboxed frame that a stranger's frame makes inside itself.
        SandboxInAStrangersFrame,
        /// A stranger's frame that the page itself sandboxes.
        StrangersFrameThatThePageSandboxes,
        /// A stranger's page that its server sandboxes, which a link of the page leads to.
        SandboxedPageThroughALink,
        /// The program's own load of the page, sent on to a stranger and back.
        ProgramsLoadThroughAStranger,
        /// A link of the page's own that the page cancels, opened by a stranger's frame.
        CancelledOwnLinkOpenedByAFrame,
        /// Sandboxed frames that a stranger's frame keeps making as the page's own window opens
        /// in place, each going to the page's own redirect as it loads.
        SandboxedFramesAsTheOwnWindowOpens,
    };
    const char *name;
    Way way;
    /// Whether the row is tried again with the user's click; the program's load has none.
    bool clicks = true;
};
extern const QList<Forgery> kForgeries;

/// Serves one forgery: the page for the site's `path`, the site's redirect to `command`, the
/// stranger's pages, and "/after" on the site, which the page goes on to once it has been tried.
class ForgedPage {
public:
    ForgedPage(LoopbackService &site, LoopbackService &stranger, const QString &path,
               const QString &command, const Forgery &forgery, bool click);

    /// Whether the page has gone on since: the forgery has been tried and the page loaded
    /// "/after", or, for the program's load, the redirect has been asked for and `view` no longer
    /// loads. The page says "ready" in its title when it waits for the click.
    bool hasGoneOn(const views::WebView *view) const;

private:
    LoopbackService &m_site;
    Forgery m_forgery;
    qsizetype m_after;
    qsizetype m_redirects;
};

} // namespace support
