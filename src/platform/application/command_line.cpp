#include "platform/application/command_line.h"

#include "platform/application/bundle.h"
#include "platform/settings.h"
#include "platform/storage/files.h"

#include <QCommandLineParser>
#include <QFile>

namespace platform {
namespace {

const char kHelp[] = R"(Usage: quorbela [--settings FILE] [--set SECTION/KEY=VALUE]... [URL]

Switches ad-free mode on for the current Wi-Fi network.

  --settings FILE          read FILE instead of $XDG_CONFIG_HOME/quorbela/settings.ini
  --set SECTION/KEY=VALUE  change one setting; settings.example.ini explains them all
  --help, --version
  URL                      a companion application's answer, for the running Quorbela)";

tl::unexpected<Error> usageError(const QString &text) {
    return failure("CommandLineErrorDomain", 1, text);
}

Result<void> applySettings(const QCommandLineParser &parser) {
    const bool named = parser.isSet("settings");
    const QString path =
        named ? parser.value("settings") : xdgConfigHome() + "/quorbela/settings.ini";
    if (named || QFile::exists(path)) {
        if (const Result<void> loaded = loadSettingsFile(path); !loaded)
            return loaded;
    }
    for (const QString &assignment : parser.values("set")) {
        if (!assignment.contains('='))
            return usageError("--set " + assignment + " needs =VALUE");
        const Result<void> changed =
            changeSetting(assignment.section('=', 0, 0), assignment.section('=', 1));
        if (!changed)
            return changed;
    }
    return {};
}

} // namespace

Result<CommandLine> applyCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.addOptions({{"settings", "", "FILE"},
                       {"set", "", "SETTING"},
                       QCommandLineOption("help"),
                       QCommandLineOption("version")});
    if (!parser.parse(QStringList("quorbela") + arguments))
        return usageError(parser.errorText());
    if (parser.isSet("help"))
        return CommandLine{.answer = kHelp};
    if (parser.isSet("version"))
        return CommandLine{.answer = "quorbela " + mainBundle().shortVersion};

    const QStringList urls = parser.positionalArguments();
    if (urls.size() > 1)
        return usageError("only one URL can be given");
    if (const Result<void> applied = applySettings(parser); !applied)
        return failure(applied.error());
    return urls.isEmpty() ? CommandLine{} : CommandLine{.url = urls.first()};
}

} // namespace platform
