// Whether the desktop has an application for a scheme, read from the files of a temporary home:
// "config" and "data" are the user's folders, "system" stands for the installed ones.

#include "platform/data/raw_url.h"
#include "platform/net/url_opening.h"
#include "platform/storage/files.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <gmock/gmock.h>

namespace platform {
namespace {

using namespace support;

const QByteArray kUsable = "[Desktop Entry]\nType=Application\nName=A\nExec=true %u\n";

struct Case {
    const char *name;
    std::vector<std::pair<QString, QByteArray>> files;
    const char *url;
    bool handled;
};

TEST(SchemeHandlers, OnlyAUsableRecordedApplicationCounts) {
    // The first desktop has a list of its own, the second none.
    qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
    const QByteArray defaultA = "[Default Applications]\nx-scheme-handler/alpha=a.desktop\n";
    const QByteArray cachedA = "[MIME Cache]\nx-scheme-handler/alpha=a.desktop;\n";
    const QByteArray removedA = "[Removed Associations]\nx-scheme-handler/alpha=a.desktop\n";
    const QByteArray addedA = "[Added Associations]\nx-scheme-handler/alpha=a.desktop;\n";
    const std::vector<Case> cases = {
        {"default",
         {{"config/mimeapps.list", defaultA}, {"data/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"default of the installed folders",
         {{"system/mimeapps.list", defaultA}, {"system/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"no record", {{"data/applications/a.desktop", kUsable}}, "alpha://x", false},
        {"only in the cache",
         {{"system/applications/mimeinfo.cache", cachedA},
          {"system/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"added",
         {{"data/applications/mimeapps.list", addedA}, {"system/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"removed from the cache",
         {{"config/mimeapps.list", removedA},
          {"system/applications/mimeinfo.cache", cachedA},
          {"system/applications/a.desktop", kUsable}},
         "alpha://x",
         false},
        {"removed below what adds it",
         {{"config/mimeapps.list", addedA},
          {"system/mimeapps.list", removedA},
          {"system/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"default without its entry", {{"config/mimeapps.list", defaultA}}, "alpha://x", false},
        {"an unusable default gives way to an association",
         {{"config/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/alpha=gone.desktop;a.desktop\n"},
          {"data/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"hidden",
         {{"config/mimeapps.list", defaultA},
          {"data/applications/a.desktop", kUsable + "Hidden=true\n"}},
         "alpha://x",
         false},
        {"the user's hidden copy hides the installed one",
         {{"system/applications/mimeinfo.cache", cachedA},
          {"system/applications/a.desktop", kUsable},
          {"data/applications/a.desktop", kUsable + "Hidden=true\n"}},
         "alpha://x",
         false},
        {"not an application",
         {{"config/mimeapps.list", defaultA},
          {"data/applications/a.desktop", "[Desktop Entry]\nType=Link\nExec=true\n"}},
         "alpha://x",
         false},
        {"no command",
         {{"config/mimeapps.list", defaultA},
          {"data/applications/a.desktop", "[Desktop Entry]\nType=Application\nName=A\n"}},
         "alpha://x",
         false},
        {"a command in another group",
         {{"config/mimeapps.list", defaultA},
          {"data/applications/a.desktop",
           "[Desktop Entry]\nType=Application\n[Desktop Action new]\nExec=true\n"}},
         "alpha://x",
         false},
        {"missing program",
         {{"config/mimeapps.list", defaultA},
          {"data/applications/a.desktop", kUsable + "TryExec=/nonexistent/program\n"}},
         "alpha://x",
         false},
        {"program on the search path",
         {{"config/mimeapps.list", defaultA},
          {"data/applications/a.desktop", kUsable + "TryExec=sh\n"}},
         "alpha://x",
         true},
        {"in a subfolder",
         {{"config/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/alpha=vendor-a.desktop\n"},
          {"system/applications/vendor/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"the desktop's own list",
         {{"config/test-mimeapps.list", defaultA}, {"data/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"another desktop's list",
         {{"config/unused-mimeapps.list", defaultA}, {"data/applications/a.desktop", kUsable}},
         "alpha://x",
         false},
        {"the desktop's own list takes nothing away",
         {{"config/test-mimeapps.list", removedA},
          {"config/mimeapps.list", addedA},
          {"data/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"removed in the list that adds it",
         {{"config/mimeapps.list", addedA + removedA}, {"data/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"empty items and comments",
         {{"config/mimeapps.list", "# x-scheme-handler/alpha=b.desktop\n\n[Added Associations]\n"
                                   "x-scheme-handler/alpha=;gone.desktop;;a.desktop;\n"},
          {"data/applications/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"in nested subfolders",
         {{"config/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/alpha=org-vendor-a.desktop\n"},
          {"system/applications/org/vendor/a.desktop", kUsable}},
         "alpha://x",
         true},
        {"the user's hidden copy in a subfolder",
         {{"system/applications/mimeinfo.cache",
           "[MIME Cache]\nx-scheme-handler/alpha=vendor-a.desktop;\n"},
          {"system/applications/vendor-a.desktop", kUsable},
          {"data/applications/vendor/a.desktop", kUsable + "Hidden=true\n"}},
         "alpha://x",
         false},
        {"started over the bus, without a command",
         {{"config/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/alpha=org.example.A.desktop\n"},
          {"data/applications/org.example.A.desktop",
           "[Desktop Entry]\nType=Application\nName=A\nDBusActivatable=true\n"}},
         "alpha://x",
         true},
        {"without a command, and named for no application on the bus",
         {{"config/mimeapps.list", defaultA},
          {"data/applications/a.desktop",
           "[Desktop Entry]\nType=Application\nName=A\nDBusActivatable=true\n"}},
         "alpha://x",
         false},
        {"case of the scheme",
         {{"config/mimeapps.list", defaultA}, {"data/applications/a.desktop", kUsable}},
         "ALPHA://x",
         true},
    };
    // One process for all, so each case also shows that a change to the files is seen.
    for (const Case &c : cases) {
        for (const char *folder : {"config", "data", "system"}) {
            QDir(homePath(folder)).removeRecursively();
            QDir().mkpath(homePath(folder));
        }
        for (const auto &[path, text] : c.files)
            ASSERT_TRUE(writeFile(homePath(path), text, Durability::Cached));
        EXPECT_EQ(canOpenUrl(RawUrl(c.url)), c.handled) << c.name;
        EXPECT_EQ(canOpenUrl(RawUrl(c.url)), c.handled) << c.name << ", asked again";
    }
}

TEST(SchemeHandlers, AnEditInPlaceThatKeepsTheSizeAndTheTimeIsSeen) {
    // As `cp -p` or a restore from a backup leaves it: the same file, bytes and modification
    // time, but another default.
    const QString list = homePath("config/mimeapps.list");
    ASSERT_TRUE(writeFile(homePath("data/applications/a.desktop"), kUsable, Durability::Cached));
    ASSERT_TRUE(writeFile(list, "[Default Applications]\nx-scheme-handler/alpha=a.desktop\n",
                          Durability::Cached));
    ASSERT_TRUE(canOpenUrl(RawUrl("alpha://x")));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &before), 0);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Default Applications]\nx-scheme-handler/alpha=b.desktop\n");
    file.close();
    const timespec times[] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(list).constData(), times, 0), 0);
    EXPECT_FALSE(canOpenUrl(RawUrl("alpha://x")));
}

} // namespace
} // namespace platform
