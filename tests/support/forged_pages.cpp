#include "support/forged_pages.h"

#include "platform/views/web_view.h"
#include "support/environment.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace support {
namespace {

using Way = Forgery::Way;

/// A script's text for `text`, which may stand inside a script element.
QString literal(const QString &text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1)
        .replace("</", "<\\/");
}

/// Tells its parent that it "came", and runs `act` as the document loads or, with `click`, on a
/// click, once it has told the top page "ready"; half a second later, whether the engine let it act
/// or not, it tells the top page "asked", so that the page goes on.
QString acting(const QString &act, bool click) {
    return kFillingStyle + "<body><script>parent.postMessage('came', '*'); function act() { try {" +
           act + "} finally { setTimeout(() => top.postMessage('asked', '*'), 500) } }" +
           (click ? "document.body.onclick = act; top.postMessage('ready', '*')" : "act()") +
           "</script>";
}

/// A stranger's page that makes a frame of `acting` with `make(frame)`. Where the page refuses
/// that frame, it stands in for it after two seconds, so that the page can go on.
QString makingAFrame(const QString &make, bool click) {
    return kFillingStyle + "<body><script>const frame = document.createElement('iframe'); " + make +
           "; document.body.appendChild(frame); let came = false; onmessage = event => came = "
           "came || event.data == 'came'; setTimeout(() => { if (came) return; "
           "frame.remove(); " +
           (click ? "document.body.onclick = () => top.postMessage('asked', '*'); "
                    "top.postMessage('ready', '*')"
                  : "top.postMessage('asked', '*')") +
           " }, 2000)</script>";
}

/// Sends the top page to `address`, or goes there itself where the engine refuses it the top.
QString goingTo(const QString &address) {
    return "try { top.location.href = " + literal(address) +
           " } catch (error) { location.href = " + literal(address) + " }";
}

LoopbackService::Reply html(const QString &text, platform::HttpHeaders headers = {}) {
    return {.body = text.toUtf8(), .contentType = "text/html", .headers = std::move(headers)};
}

LoopbackService::Reply redirect(const QString &address) {
    return {.status = 302, .headers = {{"Location", address.toUtf8()}}};
}

} // namespace

const QList<Forgery> kForgeries = {
    {"a stranger's frame", Way::StrangersFrame},
    {"a data: frame of a stranger's frame", Way::DataFrame},
    {"a sandboxed frame of a stranger's frame", Way::SandboxInAStrangersFrame},
    {"a stranger's frame that the page sandboxes", Way::StrangersFrameThatThePageSandboxes},
    {"a sandboxed stranger's page that a link leads to", Way::SandboxedPageThroughALink},
    {"the program's load through a stranger", Way::ProgramsLoadThroughAStranger, false},
    {"the page's cancelled link, opened by a frame", Way::CancelledOwnLinkOpenedByAFrame},
    {"sandboxed frames as the page's own window opens", Way::SandboxedFramesAsTheOwnWindowOpens},
};

ForgedPage::ForgedPage(LoopbackService &site, LoopbackService &stranger, const QString &path,
                       const QString &command, const Forgery &forgery, bool click)
    : m_site(site), m_forgery(forgery), m_after(site.requests("/after").size()),
      m_redirects(site.requests("/forged").size()) {
    const QString own = site.url("/forged");
    site.answer("/forged", redirect(command));
    site.answer("/after", html("<p>after"));
    const QString sandbox = "allow-scripts allow-top-navigation";
    // The page goes on once what it holds has been tried, and follows its frame's click.
    QString page = kFillingStyle +
                   "<body><script>onmessage = event => ({ready: () => document.title = 'ready',"
                   " clicked: () => document.getElementById('own').click(), asked: () => "
                   "location = '/after'})[event.data]?.()</script>";
    QString frame;
    switch (forgery.way) {
    case Way::StrangersFrame:
        frame = acting(goingTo(command), click);
        break;
    case Way::DataFrame:
        frame = makingAFrame("frame.src = 'data:text/html,' + encodeURIComponent(" +
                                 literal(acting(goingTo(own), click)) + ")",
                             click);
        break;
    case Way::SandboxInAStrangersFrame:
        frame = makingAFrame("frame.sandbox = '" + sandbox +
                                 "'; frame.srcdoc = " + literal(acting(goingTo(own), click)),
                             click);
        break;
    case Way::StrangersFrameThatThePageSandboxes:
        frame = acting(goingTo(own), click);
        break;
    case Way::SandboxedPageThroughALink:
        stranger.answer("/sandboxed",
                        html("<script>" + goingTo(own) + "; setTimeout(() => location = " +
                                 literal(site.url("/after")) + ", 500)</script>",
                             {{"Content-Security-Policy", ("sandbox " + sandbox).toUtf8()}}));
        page += "<a href='" + stranger.url("/sandboxed") + "'>link</a><script>" +
                (click ? "document.title = 'ready'" : "document.querySelector('a').click()") +
                "</script>";
        break;
    case Way::ProgramsLoadThroughAStranger:
        stranger.answer("/bounce", redirect(own));
        site.answer(path, redirect(stranger.url("/bounce")));
        return;
    case Way::CancelledOwnLinkOpenedByAFrame:
        // The page opens its own link to the redirect on the frame's click, and cancels it; the
        // frame then asks for a window of the same address.
        page += "<a id=own target=_blank href='" + own +
                "' style=display:none onclick='event.preventDefault()'>own</a>";
        frame = acting("top.postMessage('clicked', '*'); setTimeout(() => open(" + literal(own) +
                           "), 100)",
                       click);
        break;
    case Way::SandboxedFramesAsTheOwnWindowOpens: {
        // The page's own window goes to an address that no one opens, and then sandboxed frames
        // go to the redirect as their documents load, which the engine calls a redirect too. The
        // frame starts on the page's word, and stays out of the way of the click.
        site.answer("/elsewhere", redirect("elsewhere:nothing"));
        page += "<a target=_blank href='/elsewhere'>own</a><script>const own = "
                "document.querySelector('a'); own.addEventListener('click', () => "
                "frames[0].postMessage('go', '*')); addEventListener('message', event => "
                "event.data == 'came' && own.click())</script>";
        frame = kFillingStyle + "<body><script>const attempt = " +
                literal("<script>top.location.replace(" + literal(own) + ")</script>") +
                "; onmessage = event => { if (event.data != 'go') return; let left = 10; const "
                "timer = setInterval(() => { const frame = document.createElement('iframe'); "
                "frame.sandbox = '" +
                sandbox +
                "'; frame.srcdoc = attempt; document.body.appendChild(frame); if (--left == 0) { "
                "clearInterval(timer); setTimeout(() => top.postMessage('asked', '*'), 500) } }, "
                "100) }; top.postMessage('" +
                (click ? "ready" : "came") + "', '*')</script>";
        break;
    }
    }
    if (!frame.isEmpty()) {
        stranger.answer("/forge", html(frame));
        page +=
            "<iframe src='" + stranger.url("/forge") + "'" +
            (forgery.way == Way::StrangersFrameThatThePageSandboxes ? " sandbox='" + sandbox + "'"
                                                                    : QString()) +
            (forgery.way == Way::SandboxedFramesAsTheOwnWindowOpens
                 ? " style='width:1px;height:1px'"
                 : QString()) +
            "></iframe>";
    }
    site.answer(path, html(page));
}

bool ForgedPage::hasGoneOn(const views::WebView *view) const {
    if (m_forgery.way == Way::ProgramsLoadThroughAStranger)
        return m_site.requests("/forged").size() > m_redirects && view && !view->isLoading();
    return m_site.requests("/after").size() > m_after;
}

} // namespace support
