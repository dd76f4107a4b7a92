// Which application a URL's scheme starts, in a temporary home: "config" and "data" are the user's
// folders, "system" stands for the installed ones, and "bin" is the only folder of the search
// path. Each entry starts "record" with its own path, so that the launch shows which copy started.

#include "platform/data/raw_url.h"
#include "platform/net/scheme_handlers.h"
#include "platform/net/url_opening.h"
#include "platform/storage/files.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <gmock/gmock.h>

namespace platform {
namespace {

using namespace support;

// "@" stands for the entry's own path in the home, "~" for the home.
const QByteArray kEntry = "[Desktop Entry]\nType=Application\nName=A\nExec=record @ %u\n";
const QByteArray kDefaultA = "[Default Applications]\nx-scheme-handler/alpha=a.desktop\n";
const QByteArray kDefaultB = "[Default Applications]\nx-scheme-handler/alpha=b.desktop\n";
const QByteArray kAddedA = "[Added Associations]\nx-scheme-handler/alpha=a.desktop;\n";
const QByteArray kAddedB = "[Added Associations]\nx-scheme-handler/alpha=b.desktop;\n";
const QByteArray kRemovedA = "[Removed Associations]\nx-scheme-handler/alpha=a.desktop;\n";
const QByteArray kCachedA = "[MIME Cache]\nx-scheme-handler/alpha=a.desktop;\n";
const QByteArray kCachedB = "[MIME Cache]\nx-scheme-handler/alpha=b.desktop;\n";

QByteArray entryRunning(const QByteArray &command) {
    return "[Desktop Entry]\nType=Application\nName=A\nExec=" + command + '\n';
}

struct Case {
    const char *name;
    std::vector<std::pair<QString, QByteArray>> files;
    /// The entry that starts, or none.
    const char *started;
    /// False where the desktop's library itself starts something else: it launches an entry that
    /// the user has hidden, one whose program `env` would not find, and one whose program is
    /// there only as written, before the field codes are put in place.
    bool asTheDesktopLibrary = true;
    /// An entry that the desktop's library chooses but cannot start, since what it needs for the
    /// launch is not there.
    const char *desktopCannotStart = nullptr;
    /// What the started program is handed before the entry's own words, such as a terminal's.
    const char *through = "";
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

const Case kCases[] = {
    {"OnThePath",
     {{"config/mimeapps.list", kDefaultA}, {"data/applications/a.desktop", kEntry}},
     "data/applications/a.desktop"},
    {"GoneFromThePath",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("gone @ %u")}},
     nullptr},
    {"AtAPathThatIsGone",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("/nonexistent/record @ %u")}},
     nullptr},
    {"AtItsFullPath",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("~/bin/record @ %u")}},
     "data/applications/a.desktop"},
    {"NotAProgram",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("plain @ %u")}},
     nullptr},
    {"AFolder",
     {{"config/mimeapps.list", kDefaultA}, {"data/applications/a.desktop", entryRunning("~ @ %u")}},
     nullptr},
    {"AnUnbalancedQuote",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("\"record @ %u")}},
     nullptr},
    {"AnUnbalancedQuoteAfterTheProgram",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("record @ '%u")}},
     nullptr},
    {"QuotedWithASpace",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("\"my record\" @ %u")}},
     "data/applications/a.desktop"},
    {"EscapedWithASpace",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("my\\\\ record @ %u")}},
     "data/applications/a.desktop"},
    {"TheNextAssociationWhenTheDefaultIsGone",
     {{"config/mimeapps.list", kDefaultA + kAddedB},
      {"data/applications/a.desktop", entryRunning("gone @ %u")},
      {"data/applications/b.desktop", kEntry}},
     "data/applications/b.desktop"},
    {"TheInstalledCopyWhenTheUsersIsGone",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("gone @ %u")},
      {"system/applications/a.desktop", kEntry}},
     "system/applications/a.desktop"},
    {"ThroughEnv",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("env LANG=C record @ %u")}},
     "data/applications/a.desktop"},
    {"GoneBehindEnv",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("env LANG=C gone @ %u")}},
     nullptr,
     false},
    {"ThroughEnvWithASearchPathOfItsOwn",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("env PATH=/usr/bin:/bin sh ~/bin/record @ %u")}},
     "data/applications/a.desktop"},
    {"LooselyWrittenButWhole",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop",
       "# A\r\n[Desktop Entry]  \r\n  Type = Application\r\nName[de]=A\r\nExec=record @ %u\r\n"}},
     "data/applications/a.desktop"},
    {"AnotherGroupFirst",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", "[Other]\nX=1\n" + kEntry}},
     nullptr},
    {"ALineThatIsNoEntry",
     {{"config/mimeapps.list", kDefaultA}, {"data/applications/a.desktop", kEntry + "garbage\n"}},
     nullptr},
    {"AGroupThatDoesNotEnd",
     {{"config/mimeapps.list", kDefaultA}, {"data/applications/a.desktop", kEntry + "[Other\n"}},
     nullptr},
    {"AKeyThatIsNoName",
     {{"config/mimeapps.list", kDefaultA}, {"data/applications/a.desktop", kEntry + "X]Y=1\n"}},
     nullptr},
    {"ABlankAfterTheType",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop",
       entryRunning("record @ %u").replace("Application", "Application ")}},
     nullptr},
    {"TheInstalledCopyWhenTheUsersIsUnreadable",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", "X=1\n" + kEntry},
      {"system/applications/a.desktop", kEntry}},
     "system/applications/a.desktop"},
    {"NoneWhenTheUserHidesTheDefault",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Hidden=true\n"},
      {"system/applications/a.desktop", kEntry}},
     nullptr,
     false},
    {"NoneWhenTheUserHidesTheDefaultInAFileOfOneLine",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", "[Desktop Entry]\nHidden=true\n"},
      {"system/applications/a.desktop", kEntry}},
     nullptr,
     false},
    {"NoneWhenTheUserHidesTheCachedOne",
     {{"system/applications/mimeinfo.cache", kCachedA},
      {"data/applications/a.desktop", kEntry + "Hidden=true\n"},
      {"system/applications/a.desktop", kEntry}},
     nullptr},
    {"TheDesktopsOwnListRemovesNothing",
     {{"config/test-mimeapps.list", kRemovedA},
      {"config/mimeapps.list", kAddedA},
      {"data/applications/a.desktop", kEntry}},
     "data/applications/a.desktop"},
    {"TheDesktopsOwnListAddsNothing",
     {{"config/test-mimeapps.list", kAddedA}, {"data/applications/a.desktop", kEntry}},
     nullptr},
    {"TheDesktopsOwnDefaultComesFirst",
     {{"config/test-mimeapps.list", kDefaultA},
      {"config/mimeapps.list", kDefaultB},
      {"system/applications/a.desktop", kEntry},
      {"system/applications/b.desktop", kEntry}},
     "system/applications/a.desktop"},
    {"ALegacyDefault",
     {{"system/applications/defaults.list", kDefaultA}, {"system/applications/a.desktop", kEntry}},
     "system/applications/a.desktop"},
    {"ALegacyDefaultAfterEveryListsDefault",
     {{"data/applications/defaults.list", kDefaultA},
      {"system/mimeapps.list", kDefaultB},
      {"system/applications/a.desktop", kEntry},
      {"system/applications/b.desktop", kEntry}},
     "system/applications/b.desktop"},
    {"ALegacyDefaultBeforeAnAddition",
     {{"system/applications/defaults.list", kDefaultA},
      {"config/mimeapps.list", kAddedB},
      {"system/applications/a.desktop", kEntry},
      {"system/applications/b.desktop", kEntry}},
     "system/applications/a.desktop"},
    {"ALegacyListAddsNothing",
     {{"system/applications/defaults.list", kAddedA}, {"system/applications/a.desktop", kEntry}},
     nullptr},
    {"ATypeInCapitals",
     {{"config/mimeapps.list", "[Default Applications]\nX-Scheme-Handler/Alpha=a.desktop\n"},
      {"data/applications/a.desktop", kEntry}},
     nullptr},
    {"ARemovalInCapitals",
     {{"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/ALPHA=a.desktop;\n"},
      {"system/applications/mimeinfo.cache", kCachedA},
      {"system/applications/a.desktop", kEntry}},
     "system/applications/a.desktop"},
    {"ACachedTypeInCapitals",
     {{"system/applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/Alpha=a.desktop;\n"},
      {"system/applications/a.desktop", kEntry}},
     nullptr},
    // The desktop's reader refuses a key whose locale has the wrong form, and so the whole entry.
    {"ALocaleWithASlash",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Name[a/b]=A\n"}},
     nullptr},
    {"ALocaleWithABlank",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Name[a b]=A\n"}},
     nullptr},
    {"TwoLocalesInOne",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Comment[de,fr]=A\n"}},
     nullptr},
    {"ABlankBeforeALocale",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Name [de]=A\n"}},
     nullptr},
    {"LocalesOfEveryForm",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop",
       kEntry + "Name[de_DE.UTF-8]=A\nName[zh_CN]=中\nName[中文]=中\nName[ja]=\xe4\n"}},
     "data/applications/a.desktop"},
    {"AnEncodingThatIsNotUtf8",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Encoding=ISO-8859-1\n"}},
     nullptr},
    // The desktop's reader refuses these too: only blanks and tabs may follow a group's name, a
    // last line without a line break keeps its "\r", and a line ends at a NUL byte.
    {"AFormFeedAfterTheGroup",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", "[Desktop Entry]\f\nType=Application\nExec=record @ %u\n"}},
     nullptr},
    {"AReturnAtTheEndOfTheType",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop",
       "[Desktop Entry]\r\nName=A\r\nExec=record @ %u\r\nType=Application\r"}},
     nullptr},
    {"AKeyCutShortByANul",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + QByteArrayLiteral("X\0=1\n")}},
     nullptr},
    {"AListWhoseGroupEndsInAFormFeed",
     {{"config/mimeapps.list", "[Default Applications]\f\nx-scheme-handler/alpha=a.desktop\n"},
      {"system/applications/mimeinfo.cache", kCachedB},
      {"system/applications/a.desktop", kEntry},
      {"system/applications/b.desktop", kEntry}},
     "system/applications/b.desktop"},
    // The desktop's library chooses these, but fails to start them.
    {"AFolderToStartInThatIsGone",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Path=/nonexistent\n"}},
     nullptr,
     false,
     "data/applications/a.desktop"},
    {"AFolderToStartInThatIsAFile",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Path=~/bin/record\n"}},
     nullptr,
     false,
     "data/applications/a.desktop"},
    {"AFolderToStartInThatIsThere",
     {{"config/mimeapps.list", kDefaultA}, {"data/applications/a.desktop", kEntry + "Path=~\n"}},
     "data/applications/a.desktop"},
    {"ATerminalThatIsNotThere",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Terminal=true\n"}},
     nullptr,
     false,
     "data/applications/a.desktop"},
    {"ATerminalThatIsThere",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Terminal=1\n"},
      {"bin/xterm", "#!/bin/sh\nprintf '%s\\n' \"$*\" >>~/started\n"}},
     "data/applications/a.desktop",
     true,
     nullptr,
     "-e record "},
    {"ACommandThatIsNotUtf8",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("record @ \xff %u")}},
     nullptr,
     false,
     "data/applications/a.desktop"},
    // The launch splits the command once its field codes are in place: "%%" is one "%", and a
    // quote inside what a code stands for counts as one.
    {"AFieldCodeInTheProgramsName",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("rec%%ord @ %u")},
      {"bin/rec%%ord", "#!/bin/sh\n"},
      {"bin/rec%ord", "#!/bin/sh\nprintf '%s\\n' \"$*\" >>~/started\n"}},
     "data/applications/a.desktop"},
    {"AProgramThereOnlyBeforeItsFieldCodes",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("rec%%ord @ %u")},
      {"bin/rec%%ord", "#!/bin/sh\nprintf '%s\\n' \"$*\" >>~/started\n"}},
     nullptr,
     false},
    {"AQuoteInTheNameThatTheCommandQuotes",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop",
       "[Desktop Entry]\nType=Application\nName=a\"b\nExec=record @ \"%c\" %u\n"}},
     nullptr,
     false,
     "data/applications/a.desktop"},
    {"AQuoteInTheIconThatTheCommandQuotes",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("record @ \"%i\" %u") + "Icon=x\"y\n"}},
     nullptr,
     false,
     "data/applications/a.desktop"},
    // Only an entry whose file is named as an application on the session bus is started over
    // the bus; any other needs its command. This test's session bus cannot be reached.
    {"ActivatedOverTheBusButNamedForNone",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop",
       "[Desktop Entry]\nType=Application\nName=A\nDBusActivatable=true\n"}},
     nullptr,
     false,
     "data/applications/a.desktop"},
    {"ActivatedOverTheBusOrByItsCommand",
     {{"config/mimeapps.list",
       "[Default Applications]\nx-scheme-handler/alpha=org.example.A.desktop\n"},
      {"data/applications/org.example.A.desktop", kEntry + "DBusActivatable=true\n"}},
     "data/applications/org.example.A.desktop"},
    // Values that are not UTF-8 are none to the desktop, so these do not stand in the way.
    {"AProgramToTryThatIsNotUtf8",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "TryExec=/nonexistent/\xff\n"}},
     "data/applications/a.desktop"},
    {"AFolderToStartInThatIsNotUtf8",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", kEntry + "Path=/nonexistent/\xff\n"}},
     "data/applications/a.desktop"},
    {"ABackslashAtTheEndOfTheCommand",
     {{"config/mimeapps.list", kDefaultA},
      {"data/applications/a.desktop", entryRunning("record @ %u\\")}},
     "data/applications/a.desktop"},
    // The items of a list keep their blanks, so " b.desktop" names no entry.
    {"ABlankAfterASemicolon",
     {{"config/mimeapps.list",
       "[Default Applications]\nx-scheme-handler/alpha=gone.desktop; b.desktop\n"},
      {"data/applications/b.desktop", kEntry}},
     nullptr},
    {"ABlankAfterTheLastItem",
     {{"config/mimeapps.list", "[Added Associations]\nx-scheme-handler/alpha=a.desktop ;\n"},
      {"data/applications/a.desktop", kEntry}},
     nullptr},
    {"AnEscapedBlankBeforeAnItem",
     {{"system/applications/mimeinfo.cache",
       "[MIME Cache]\nx-scheme-handler/alpha=gone.desktop;\\sa.desktop;\n"},
      {"system/applications/a.desktop", kEntry}},
     nullptr},
    {"ABlankBeforeASemicolon",
     {{"config/mimeapps.list",
       "[Default Applications]\nx-scheme-handler/alpha=gone.desktop ;b.desktop\n"},
      {"data/applications/b.desktop", kEntry}},
     "data/applications/b.desktop"},
    // A list that the desktop's reader refuses chooses nothing; of a type given twice, the last
    // line counts.
    {"AListThatTheDesktopRefuses",
     {{"config/mimeapps.list", kDefaultA + "x-scheme-handler/beta[a b]=a.desktop\n"},
      {"system/applications/mimeinfo.cache", kCachedB},
      {"system/applications/a.desktop", kEntry},
      {"system/applications/b.desktop", kEntry}},
     "system/applications/b.desktop"},
    {"ATypeGivenTwice",
     {{"config/mimeapps.list", kDefaultB + "x-scheme-handler/alpha=a.desktop\n"},
      {"system/applications/a.desktop", kEntry},
      {"system/applications/b.desktop", kEntry}},
     "system/applications/a.desktop"},
    {"AListWithAnEscapeThatMeansNothing",
     {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/alpha=a.desktop;\\q\n"},
      {"system/applications/mimeinfo.cache", kCachedB},
      {"system/applications/a.desktop", kEntry},
      {"system/applications/b.desktop", kEntry}},
     "system/applications/b.desktop"},
};

/// Whether the desktop's own library starts the entry at `path`.
bool desktopLibraryStarts(const QString &path, const RawUrl &url) {
    const std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> application(
        g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData()), g_object_unref);
    if (!application)
        return false;
    const QByteArray text = url.text().toUtf8();
    GList urls = {.data = const_cast<char *>(text.constData())};
    GError *error = nullptr;
    const bool started =
        g_app_info_launch_uris(G_APP_INFO(application.get()), &urls, nullptr, &error);
    g_clear_error(&error);
    return started;
}

/// What the desktop's own library would start, as the path of its entry.
std::optional<QString> desktopLibrarysChoice(const QString &scheme) {
    const std::unique_ptr<GAppInfo, decltype(&g_object_unref)> application(
        g_app_info_get_default_for_uri_scheme(qUtf8Printable(scheme)), g_object_unref);
    if (!application)
        return std::nullopt;
    return QString::fromLocal8Bit(
        g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(application.get())));
}

/// The lines that the started programs wrote, whole.
QStringList started() {
    QStringList lines =
        QString::fromUtf8(readFile(homePath("started")).value_or(QByteArray())).split('\n');
    lines.removeLast();
    return lines;
}

/// Installs the programs that the entries name, "plain" as a file that is no program, and `env`,
/// and makes "bin" the search path.
void installPrograms() {
    qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
    qputenv("PATH", homePath("bin").toUtf8());
    const QByteArray record =
        "#!/bin/sh\nprintf '%s\\n' \"$*\" >>" + homePath("started").toUtf8() + "\n";
    for (const auto &[name, executable] :
         {std::pair{"bin/record", true}, {"bin/my record", true}, {"bin/plain", false}}) {
        ASSERT_TRUE(writeFile(homePath(name), record, Durability::Cached));
        ASSERT_TRUE(QFile::setPermissions(
            homePath(name), QFile::ReadOwner | QFile::WriteOwner |
                                (executable ? QFile::ExeOwner : QFile::Permission())));
    }
    ASSERT_TRUE(QFile::link("/usr/bin/env", homePath("bin/env")));
}

TEST(SchemePrograms, AreSeenWhenRemovedOrPutBack) {
    installPrograms();
    ASSERT_TRUE(writeFile(homePath("config/mimeapps.list"), kDefaultA, Durability::Cached));
    ASSERT_TRUE(writeFile(homePath("data/applications/a.desktop"), kEntry, Durability::Cached));
    const RawUrl url("alpha://x");
    ASSERT_TRUE(canOpenUrl(url));
    ASSERT_TRUE(QFile::rename(homePath("bin/record"), homePath("record")));
    EXPECT_FALSE(canOpenUrl(url));
    EXPECT_FALSE(openUrl(url));
    ASSERT_TRUE(QFile::rename(homePath("record"), homePath("bin/record")));
    EXPECT_TRUE(canOpenUrl(url));
    EXPECT_TRUE(QFile::setPermissions(homePath("bin/record"), QFile::ReadOwner));
    EXPECT_FALSE(canOpenUrl(url));
    EXPECT_EQ(started(), QStringList());
}

TEST(SchemePrograms, AreNotLookedForInARelativeFolderOfThePath) {
    // Such a folder is found from wherever the program happens to be, which the launch need not
    // share; the search path's absolute folders still count.
    installPrograms();
    ASSERT_TRUE(writeFile(homePath("config/mimeapps.list"), kDefaultA, Durability::Cached));
    ASSERT_TRUE(writeFile(homePath("data/applications/a.desktop"), entryRunning("relative @ %u"),
                          Durability::Cached));
    ASSERT_TRUE(QDir().mkpath(homePath("here")));
    ASSERT_TRUE(QFile::copy(homePath("bin/record"), homePath("here/relative")));
    ASSERT_TRUE(QDir::setCurrent(homePath()));
    qputenv("PATH", "here:" + homePath("bin").toUtf8());
    const RawUrl url("alpha://x");
    EXPECT_FALSE(canOpenUrl(url));
    EXPECT_FALSE(openUrl(url));
    ASSERT_TRUE(QFile::rename(homePath("here/relative"), homePath("bin/relative")));
    EXPECT_TRUE(canOpenUrl(url));
}

TEST(SchemePrograms, StartTheOneThatWasFoundAndNoOtherOfItsName) {
    // A relative folder before the one that holds the program must not give the launch another.
    installPrograms();
    ASSERT_TRUE(writeFile(homePath("config/mimeapps.list"), kDefaultA, Durability::Cached));
    ASSERT_TRUE(writeFile(homePath("data/applications/a.desktop"), kEntry, Durability::Cached));
    ASSERT_TRUE(
        writeFile(homePath("here/record"),
                  "#!/bin/sh\nprintf 'other %s\\n' \"$*\" >>" + homePath("started").toUtf8() + "\n",
                  Durability::Cached));
    ASSERT_TRUE(QFile::setPermissions(homePath("here/record"), QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir::setCurrent(homePath()));
    qputenv("PATH", "here:" + homePath("bin").toUtf8());
    const RawUrl url("alpha://x");
    EXPECT_TRUE(canOpenUrl(url));
    EXPECT_TRUE(openUrl(url));
    ASSERT_TRUE(waitUntil([] { return !started().isEmpty(); }));
    EXPECT_EQ(started(), QStringList("@ alpha://x"));
}

class SchemeLaunch : public testing::TestWithParam<Case> {};

TEST_P(SchemeLaunch, StartsWhatTheLookUpNames) {
    const Case &c = GetParam();
    installPrograms();
    for (const auto &[path, text] : c.files) {
        QByteArray bytes = text;
        bytes.replace('@', path.toUtf8()).replace('~', homePath().toUtf8());
        ASSERT_TRUE(writeFile(homePath(path), bytes, Durability::Cached));
        if (path.startsWith("bin/")) {
            ASSERT_TRUE(QFile::setPermissions(homePath(path), QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    const RawUrl url("alpha://x?a=1&b=%2F");

    const std::optional<QString> expected =
        c.started ? std::optional(homePath(c.started)) : std::nullopt;
    const std::optional<QString> id =
        expected ? std::optional(QFileInfo(*expected).fileName()) : std::nullopt;
    EXPECT_EQ(SchemeHandlers().handler(url.scheme()), id);
    if (c.asTheDesktopLibrary) {
        EXPECT_EQ(desktopLibrarysChoice(url.scheme()), expected);
    }
    if (c.desktopCannotStart) {
        EXPECT_EQ(desktopLibrarysChoice(url.scheme()), homePath(c.desktopCannotStart));
        EXPECT_FALSE(desktopLibraryStarts(homePath(c.desktopCannotStart), url));
    }

    EXPECT_EQ(canOpenUrl(url), c.started != nullptr);
    EXPECT_EQ(openUrl(url), c.started != nullptr);
    if (c.started) {
        ASSERT_TRUE(waitUntil([] { return !started().isEmpty(); }));
        EXPECT_EQ(started(), QStringList(c.through + QString(c.started) + ' ' + url.text()));
    } else {
        EXPECT_EQ(started(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, SchemeLaunch, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace platform
