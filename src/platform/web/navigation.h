#pragma once

#include <QStringList>
#include <QUrl>

/// Who started a navigation of a page, and what that lets it do. Plain functions: the web module
/// settles the starter as the engine's requests come, and the pages ask what it may command.
namespace web {

/// Who asks for a navigation. Settled at its first request and carried through its redirects.
struct NavigationSource {
    /// The page's own `load` or `loadHtml`, not anything that a page asked for.
    bool program = false;
    bool mainFrame = false;
    /// "scheme://host:port" of the document that started a navigation of the main frame, as the
    /// engine names it, or of the main frame's document that asked for the window which opens in
    /// place. Empty for nobody: a frame inside the page, an address of a scheme that is not the
    /// page's command scheme, or a document without an origin of its own.
    QString origin;
    /// The origins of the addresses that sent the navigation on, in their order; empty text for
    /// one without an origin.
    QStringList hops;
};

/// "scheme://host:port" as the engine spells an origin; empty for an address that has none of its
/// own, as a "data:" one, an opaque "null" or nothing at all.
QString originOf(const QUrl &url);

/// Of a navigation's first request: the program's own load when `program`, or else whoever the
/// engine names as `initiator`, which is nobody when the engine names none or an opaque one.
NavigationSource startedBy(bool program, const QUrl &initiator);

/// The same navigation, sent on by a server's answer at `redirecting`.
NavigationSource redirected(NavigationSource source, const QUrl &redirecting);

/// Whether a page's command that came from `source` may act for the site of `address`: only when
/// the program or a document of that site started the navigation in the main frame, and nothing
/// on its way left that site. A frame inside the page can be anybody's, and so can a page that a
/// link has led to or a frame that sends the main frame somewhere.
bool mayCommandFor(const NavigationSource &source, const QString &address);

} // namespace web
