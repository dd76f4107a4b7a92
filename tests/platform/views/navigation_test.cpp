#include "platform/web/navigation.h"

#include <gtest/gtest.h>

namespace web {
namespace {

// Who started a navigation, and the addresses that sent it on, decide whether it commands for a
// site; whatever the code cannot name is nobody.
TEST(Navigation, CommandsOnlyWhenItsStarterIsTheProgramOrTheSiteAndNoHopLeftTheSite) {
    const QString site = "http://page.test:8080/share/index.html";
    const struct {
        const char *name;
        bool program;
        QUrl initiator;
        QStringList hops;
        bool commands;
    } rows[] = {
        {"the program's own load", true, {}, {}, true},
        {"the program's load, sent on by the site", true, {}, {"http://page.test:8080/a"}, true},
        {"the program's load, through another site and back",
         true,
         {},
         {"http://page.test:8080/a", "http://other.test:8080/b", "http://page.test:8080/c"},
         false},
        {"the program's load, sent on by another site", true, {}, {"http://other.test/"}, false},
        {"the program's load, sent on by a data: address", true, {}, {"data:text/html,x"}, false},
        {"the site's document", false, QUrl("http://page.test:8080"), {}, true},
        {"the site's document, sent on by the site",
         false,
         QUrl("http://PAGE.test:8080"),
         {"http://page.test:8080/a", "http://page.test:8080/b"},
         true},
        {"the site's document, through another site",
         false,
         QUrl("http://page.test:8080"),
         {"http://other.test/", "http://page.test:8080/b"},
         false},
        {"the site's document on another port", false, QUrl("http://page.test:8081"), {}, false},
        {"the site's document over another scheme",
         false,
         QUrl("https://page.test:8080"),
         {},
         false},
        {"another site's document", false, QUrl("http://other.test:8080"), {}, false},
        {"another site's document, sent on by the site",
         false,
         QUrl("http://other.test:8080"),
         {"http://page.test:8080/a"},
         false},
        {"no initiator, sent on by the site", false, {}, {"http://page.test:8080/a"}, false},
        {"an opaque initiator, sent on by the site",
         false,
         QUrl("null"),
         {"http://page.test:8080/a"},
         false},
        {"a data: initiator", false, QUrl("data:text/html,x"), {"http://page.test:8080/a"}, false},
        {"a file initiator", false, QUrl("file:///tmp/page.html"), {}, false},
        {"an about:blank initiator", false, QUrl("about:blank"), {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NavigationSource source = startedBy(row.program, row.initiator);
        for (const QString &hop : row.hops)
            source = redirected(source, QUrl(hop));
        EXPECT_EQ(mayCommandFor(source, site), row.commands);
    }
    // A frame inside the page is nobody, whatever it names.
    EXPECT_FALSE(mayCommandFor({.origin = "http://page.test:8080"}, site));
}

} // namespace
} // namespace web
