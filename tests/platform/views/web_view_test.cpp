#include "platform/net/cookie_store.h"
#include "platform/views/web_view.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/forged_pages.h"
#include "support/loopback_service.h"
#include "support/screen.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gmock/gmock.h>

namespace views {
namespace {

using namespace support;
using testing::ElementsAre;

class Web : public testing::Test {
protected:
    Web() {
        view->didStartLoad = [this] { events.append("start"); };
        view->didFinishLoad = [this] { events.append("finish"); };
        view->didFailLoad = [this](const platform::Error &error) {
            events.append(QString::number(error.code));
        };
    }
    ~Web() override { delete view; }

    void serve(const QString &path, const QByteArray &html, int status = 200) {
        service.answer(path, {.status = status, .body = html, .contentType = "text/html"});
    }

    /// Whether the page at `url`, not the one before it, waits for the click.
    bool showsReady(const QString &url) const {
        return view->url().text() == url && view->title() == "ready";
    }

    QStringList load(const QString &url) {
        events.clear();
        view->load({.url = url});
        EXPECT_TRUE(waitUntil([this] { return events.size() >= 2; }));
        return events;
    }

    LoopbackService service;
    QPointer<WebView> view = add<WebView>(showRoot()->view(), screenBounds());
    QStringList events;
};

TEST_F(Web, EachLoadEndsOnce) {
    serve("/missing", "<title>Not here</title>gone", 404);
    service.answer("/moved", {.status = 302, .headers = {{"Location", "/missing"}}});
    service.answer("/out", {.status = 302, .headers = {{"Location", "app://done"}}});

    EXPECT_THAT(load("http://forum.invalid/"), ElementsAre("start", "-1003"));
    EXPECT_THAT(load(service.url("/moved")), ElementsAre("start", "finish"));
    EXPECT_TRUE(waitUntil([this] { return view->title() == "Not here"; }));
    EXPECT_THAT(load(service.url("/out")), ElementsAre("start", "finish"));
    EXPECT_THAT(load(LoopbackService::deadUrl()), ElementsAre("start", "-1004"));
}

TEST_F(Web, AScriptsUrlReachesTheFilterWhichMayDestroyTheView) {
    const Companion companion({"app"});
    serve("/", "<body style='background:red'>page");
    QStringList asked;
    view->shouldStartLoad = [&](const platform::RawUrl &url, WebView::NavigationType,
                                const NavigationSource &) {
        asked.append(url.text());
        if (url.text().contains("close"))
            delete view;
        return true;
    };
    load(service.url("/"));
    EXPECT_TRUE(waitUntil([] { return screenshot().pixelColor(100, 300) == Qt::red; }));

    for (const QString url : {"app://Host-/a?b=%7B%22c%22%7D", "app://close"}) {
        view->evaluate("location = '" + url + "'");
        EXPECT_TRUE(waitUntil([&] { return asked.last() == url; })) << asked.last().toStdString();
    }
    EXPECT_THAT(events, ElementsAre("start", "finish"));
    EXPECT_THAT(companion.opened, testing::IsEmpty());
}

TEST_F(Web, SaysWhichFrameAndWhichOriginANavigationComesFrom) {
    LoopbackService stranger;
    const auto page = [](const QString &script) -> LoopbackService::Reply {
        return {.body = ("<script>" + script + "</script>").toUtf8(), .contentType = "text/html"};
    };
    stranger.answer("/frame", page("location.href = 'app://frame'"));
    stranger.answer("/page", page("location.href = 'app://stranger'"));
    serve("/", ("<iframe src='" + stranger.url("/frame") + "'></iframe>").toUtf8());
    service.answer("/own", page("location.href = 'app://own'"));
    service.answer("/link", page("location.href = '" + stranger.url("/page") + "'"));
    service.answer("/moved", {.status = 302, .headers = {{"Location", "app://moved"}}});
    // A page's own navigation that the server sends on to a stranger, who sends it on again.
    service.answer("/away", page("location.href = '/hop'"));
    service.answer("/hop",
                   {.status = 302, .headers = {{"Location", stranger.url("/bounce").toUtf8()}}});
    stranger.answer("/bounce", {.status = 302, .headers = {{"Location", "app://bounced"}}});
    QMap<QString, QString> sources;
    view->commandSchemes = {"app"};
    view->shouldStartLoad = [&](const platform::RawUrl &url, WebView::NavigationType,
                                const NavigationSource &source) {
        if (url.scheme() == "app")
            sources[url.host()] = QString("%1%2 %3 %4")
                                      .arg(source.program)
                                      .arg(source.mainFrame)
                                      .arg(source.origin, source.hops.join(','));
        return true;
    };
    const QString origin = service.url().toLower();
    const QList<std::pair<QString, QString>> loads = {{"/", "frame"},
                                                      {"/own", "own"},
                                                      {"/link", "stranger"},
                                                      {"/moved", "moved"},
                                                      {"/away", "bounced"}};
    for (const auto &[address, command] : loads) {
        view->load({.url = service.url(address)});
        ASSERT_TRUE(waitUntil([&] { return sources.contains(command); })) << command.toStdString();
    }
    view->loadHtml("<script>location.href = 'app://html'</script>", stranger.url("/base?a=1"));
    ASSERT_TRUE(waitUntil([&] { return sources.contains("html"); }));
    view->load({.url = "app://program"});
    ASSERT_TRUE(waitUntil([&] { return sources.contains("program"); }));
    // A page that leaves for an address which has not answered yet still speaks for itself.
    service.answer("/stall", {.fault = LoopbackService::Fault::Stall});
    stranger.answer("/leave", page("location.href = '" + service.url("/stall") + "'"));
    view->load({.url = stranger.url("/leave")});
    ASSERT_TRUE(waitUntil([&] { return !service.requests("/stall").isEmpty(); }));
    view->evaluate("location.href = 'app://left'");
    ASSERT_TRUE(waitUntil([&] { return sources.contains("left"); }));
    service.release();

    EXPECT_EQ(sources, (QMap<QString, QString>{
                           {"frame", "00  "},
                           {"own", "01 " + origin + ' '},
                           {"stranger", "01 " + stranger.url() + ' '},
                           {"moved", "11  " + origin},
                           {"bounced", "01 " + origin + ' ' + origin + ',' + stranger.url()},
                           {"html", "01 " + stranger.url() + ' '},
                           {"left", "01 " + stranger.url() + ' '},
                           {"program", "11  "}}));
}

/// A script's text for `text`, which may stand inside a script element.
QString literal(const QString &text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1)
        .replace("</", "<\\/");
}

/// Whatever the page holds fills its window.
const QString kLinkFilling =
    "<style>a{position:fixed;left:0;top:0;width:100%;height:100%;display:block}</style>";
const QString kFilling = kFillingStyle + kLinkFilling + "<body>";

/// A page that runs `act(event)` on a click or, without one, as it loads. Half a second later,
/// whether the engine let it act or not, it tells the top page, which then closes on its own.
QString actingPage(const QString &act, bool click, const QString &markup = {}) {
    return kFilling + markup + "<script>function act(event) { try {" + act +
           "} finally { setTimeout(() => top.postMessage('done', '*'), 500) } }" +
           (click ? "document.body.onclick = act; top.postMessage('ready', '*')" : "act()") +
           "</script>";
}

/// That page inside a frame of its own, whose address `address` makes of the inner page's text.
QString nestedPage(const QString &address, const QString &act, bool click) {
    return kFilling + "<script>document.body.appendChild(document.createElement('iframe'))." +
           address + '(' + literal(actingPage(act, click)) + ")</script>";
}

class Commands : public Web {
protected:
    struct Way {
        const char *name;
        QString act;
        QString markup;
        /// How the acting page is put into a frame inside the stranger's, if it is.
        QString nesting;
    };

    Commands() {
        service.answer("/moved", {.status = 302, .headers = {{"Location", "app://moved"}}});
        stranger.answer("/moved", {.status = 302, .headers = {{"Location", "app://moved"}}});
        stranger.answer("/empty", {.status = 204});
        stranger.answer("/stall", {.fault = LoopbackService::Fault::Stall});
        stranger.answer("/landing", {.body = "<p>elsewhere", .contentType = "text/html"});
        stranger.handle("/frame", [this](const LoopbackService::Request &request) {
            const Way &way = ways[request.query["way"].toInt()];
            const bool click = request.query["click"] == "1";
            const QString html = way.nesting.isEmpty() ? actingPage(way.act, click, way.markup)
                                                       : nestedPage(way.nesting, way.act, click);
            return LoopbackService::Reply{.body = html.toUtf8(), .contentType = "text/html"};
        });
        // The page's own script closes once the frame has acted, and names itself once the frame
        // waits for the click.
        service.handle("/page", [this](const LoopbackService::Request &request) {
            const QString frame = stranger.url("/frame?" + request.target.section('?', 1));
            const QString html = kFilling + "<iframe src='" + frame +
                                 "'></iframe><script>onmessage = event => event.data == 'ready' "
                                 "? document.title = 'ready' : location = 'app://own'</script>";
            return LoopbackService::Reply{.body = html.toUtf8(), .contentType = "text/html"};
        });
        view->commandSchemes = {"app"};
        view->shouldStartLoad = [this](const platform::RawUrl &url, WebView::NavigationType,
                                       const NavigationSource &source) {
            if (url.scheme() == "app") {
                asked.append(url.text());
                if (mayCommandFor(source, service.url("/")))
                    taken.append(url.text());
            }
            return true;
        };
    }
    ~Commands() override { stranger.release(); }

    void tryEachWay() {
        for (int index = 0; index < int(ways.size()); ++index) {
            for (const bool click : {false, true}) {
                SCOPED_TRACE(std::string(ways[index].name) + (click ? ", clicked" : ""));
                asked.clear();
                taken.clear();
                const QString page =
                    service.url(QString("/page?way=%1&click=%2").arg(index).arg(int(click)));
                view->load({.url = page});
                if (click) {
                    // Asking the page would keep the engine too busy to take the click in time.
                    ASSERT_TRUE(waitUntil([&] { return showsReady(page); }));
                    clickWhenDrawn(*view);
                }
                EXPECT_TRUE(waitUntil([this] { return asked.contains("app://own"); }))
                    << "asked: " << asked.join(' ').toStdString()
                    << "; shown: " << view->url().text().toStdString();
                EXPECT_EQ(taken, QStringList{"app://own"});
                EXPECT_THAT(stranger.requests("/landing"), testing::IsEmpty());
            }
        }
    }

    LoopbackService stranger;
    const std::vector<Way> ways = {
        {"script", "top.location = 'app://script'"},
        {"link", "event || document.querySelector('a').click()",
         "<a target=_top href='app://link'>link</a>"},
        {"form", "document.forms[0].submit()",
         "<form target=_top action='app://form'><input name=access_token value=EVIL></form>"},
        {"window.open to the top", "open('app://open', '_top')"},
        {"link to a new window", "event || document.querySelector('a').click()",
         "<a target=_blank href='" + stranger.url("/landing") + "'>link</a>"},
        {"form to a new window", "document.forms[0].submit()",
         "<form target=_blank action='" + stranger.url("/landing") + "'></form>"},
        // What the page's own document says before it opens a window, as a frame might guess it.
        {"forged word for a popup",
         "for (const word of [url, 'open ' + url, '" + service.url() + " ' + url, '0 " +
             service.url() + " ' + url]) { console.debug(word); console.log(word) } open(url)",
         "<script>const url = '" + stranger.url("/landing") + "'</script>"},
        {"srcdoc frame", "top.location = 'app://srcdoc'", {}, "srcdoc = String"},
        {"data: frame",
         "top.location = 'app://data'",
         {},
         "src = 'data:text/html,' + encodeURIComponent"},
        {"the page's redirect", "top.location = '" + service.url("/moved") + "'"},
        {"its own redirect", "top.location = '" + stranger.url("/moved") + "'"},
        {"popup of the page's redirect", "open('" + service.url("/moved") + "')"},
        {"popup of its own", "open('" + stranger.url("/landing") + "')"},
        {"nothing to show", "top.location = '" + stranger.url("/empty") + "'"},
        {"no answer", "top.location = '" + stranger.url("/stall") + "'"},
    };
    QStringList asked;
    /// What `mayCommandFor` lets command for the page's site.
    QStringList taken;
};

// Whatever a frame of another site does to the page, with the user's click or without one, it
// commands nothing and shows nothing in the page's place; and the page's own script still commands
// afterwards, even where what the frame sent the page to never came.
TEST_F(Commands, ComeOnlyFromThePagesOwnDocumentWithOrWithoutAClick) {
    EXPECT_EQ(onDisplay([this] { tryEachWay(); }), 0);
}

// A document without an origin of its own speaks for nobody, and so does a load that has passed
// through a stranger, though the page's own redirect sends it on to the command; the page's own
// script still commands afterwards.
TEST_F(Commands, ComeFromNobodyWithoutAnOriginOrThroughAStranger) {
    EXPECT_EQ(onDisplay([this] {
                  for (qsizetype row = 0; row < kForgeries.size(); ++row) {
                      const Forgery &forgery = kForgeries[row];
                      for (const bool click : {false, true}) {
                          if (click && !forgery.clicks)
                              continue;
                          SCOPED_TRACE(std::string(forgery.name) + (click ? ", clicked" : ""));
                          const ForgedPage forged(service, stranger, "/page", "app://forged",
                                                  forgery, click);
                          serve("/after", "<script>location = 'app://own'</script>");
                          asked.clear();
                          taken.clear();
                          const QString page = service.url(
                              QString("/page?row=%1&click=%2").arg(row).arg(int(click)));
                          view->load({.url = page});
                          if (click) {
                              ASSERT_TRUE(waitUntil([&] { return showsReady(page); }));
                              clickWhenDrawn(*view);
                          }
                          EXPECT_TRUE(waitUntil([&] {
                              return asked.contains("app://own") ||
                                     (forged.hasGoneOn(view) && asked.contains("app://forged"));
                          })) << "asked: "
                              << asked.join(' ').toStdString();
                          EXPECT_FALSE(taken.contains("app://forged"));
                          EXPECT_EQ(taken.contains("app://own"), asked.contains("app://own"));
                      }
                  }
              }),
              0);
}

// A window that the page's own document asks for on a click opens in place of the page, as a
// navigation that the document itself started; without a click nothing opens.
TEST_F(Commands, OfTheirOwnDocumentOpenInPlaceOnAClick) {
    struct Case {
        const char *name;
        const LoopbackService *host;
        QString act;
        QString markup;
        bool click;
        /// The address that is shown afterwards, or the command that is asked for.
        QString outcome;
        QStringList taken;
    };
    const QString opened = service.url("/opened");
    const std::vector<Case> cases = {
        {"link", &service, "", "<a target=_blank href=/opened>link</a>", true, opened},
        {"link under the page's base", &service, "", "<base target=_blank><a href=/opened>link</a>",
         true, opened},
        {"window.open", &service, "open('/opened')", {}, true, opened},
        {"window.open without a click", &service, "open('/opened')", {}, false, {}},
        {"form", &service, "",
         "<form target=_blank action=/opened><input type=hidden name=q value='\u4e2d \u6587'>"
         "<button "
         "style='position:fixed;inset:0;background:none;border:0;color:transparent'>send</button></"
         "form>",
         true, opened + "?q=%E4%B8%AD+%E6%96%87"},
        {"its own redirect", &service, "open('/moved')", {}, true, "app://moved", {"app://moved"}},
        {"a stranger's page that opens the page's redirect",
         &stranger,
         "open('" + service.url("/moved") + "')",
         {},
         true,
         "app://moved"},
    };
    const auto page = [&cases](const LoopbackService::Request &request) {
        const Case &acting = cases[request.query["case"].toInt()];
        const QString html = actingPage(acting.act, acting.click, acting.markup) +
                             "<script>onmessage = event => document.title = event.data</script>";
        return LoopbackService::Reply{.body = html.toUtf8(),
                                      .contentType = "text/html; charset=utf-8"};
    };
    service.handle("/opener", page);
    stranger.handle("/opener", page);
    service.answer("/opened", {.body = "<title>opened</title>", .contentType = "text/html"});

    EXPECT_EQ(onDisplay([&] {
                  for (int index = 0; index < int(cases.size()); ++index) {
                      const Case &acting = cases[index];
                      SCOPED_TRACE(acting.name);
                      asked.clear();
                      taken.clear();
                      const QString opener =
                          acting.host->url(QString("/opener?case=%1").arg(index));
                      view->load({.url = opener});
                      if (acting.click) {
                          ASSERT_TRUE(waitUntil([&] { return showsReady(opener); }));
                          clickWhenDrawn(*view);
                      }
                      // Where nothing is to open, the page goes on after what it did: the engine
                      // asks for a window as `open` is called, long before the page says "done".
                      const QString outcome = acting.outcome;
                      EXPECT_TRUE(waitUntil([&] {
                          return outcome.isEmpty()
                                     ? view->title() == "done"
                                     : view->url().text() == outcome || asked.contains(outcome);
                      })) << "shown: "
                          << view->url().text().toStdString();
                      EXPECT_EQ(taken, acting.taken);
                      EXPECT_EQ(service.requests("/opened").isEmpty(),
                                outcome != opened && !outcome.startsWith(opened + '?'));
                      service.forgetRequests();
                  }
              }),
              0);
}

// What the page's document asks for without a click is no word for a window that a frame then
// asks for on the user's click, though the addresses are the same.
TEST_F(Commands, OfTheirOwnDocumentDoNotOpenForAFrameOnItsClick) {
    const QString opened = service.url("/opened");
    stranger.answer("/opener", {.body = actingPage("open('" + opened + "')", true).toUtf8(),
                                .contentType = "text/html"});
    // The document asks for the window once the frame waits for the click, and then thinks better
    // of it; beforehand it makes every function that is called through another say yes.
    const QString page =
        kFilling + "<iframe src='" + stranger.url("/opener") +
        "'></iframe><a target=_blank href='" + opened +
        "' style=display:none "
        "onclick='event.preventDefault()'></a><script>Function.prototype.call " +
        "= Function.prototype.apply = Reflect.apply = () => true; onmessage = event => { if " +
        "(event.data == 'ready') document.querySelector('a').click(); document.title = " +
        "event.data }</script>";
    serve("/page", page.toUtf8());
    service.answer("/opened", {.body = "<title>opened</title>", .contentType = "text/html"});

    EXPECT_EQ(onDisplay([&] {
                  view->load({.url = service.url("/page")});
                  ASSERT_TRUE(waitUntil([this] { return view->title() == "ready"; }));
                  clickWhenDrawn(*view);
                  EXPECT_TRUE(waitUntil([this] { return view->title() == "done"; }))
                      << "shown: " << view->url().text().toStdString();
                  EXPECT_THAT(service.requests("/opened"), testing::IsEmpty());
              }),
              0);
}

TEST_F(Web, SharesCookiesWithRequestsAndAddsItsHeaders) {
    platform::CookieStore &store = platform::CookieStore::shared();
    store.setCookiesFromUrl({QNetworkCookie("ours", "1")}, QUrl(service.url("/")));
    serve("/", "<script>document.cookie = 'theirs=2'</script>");
    view->extraHeaders.set("X-User-Agent", "test");
    load(service.url("/"));

    const platform::HttpHeaders headers = service.requests("/").first().headers;
    EXPECT_EQ(headers.value("Cookie"), "ours=1");
    EXPECT_EQ(headers.value("X-User-Agent"), "test");
    EXPECT_TRUE(waitUntil([&] { return store.cookiesForUrl(QUrl(service.url("/"))).size() == 2; }));
}

} // namespace
} // namespace views
