#include "support/companion.h"

#include "platform/main_thread.h"
#include "platform/net/url_opening.h"
#include "platform/storage/files.h"
#include "support/environment.h"

namespace support {
namespace {

/// A desktop on which only the living companions are installed.
class CompanionDesktop : public platform::UrlLauncher {
public:
    bool handles(const QString &scheme) override {
        Companion *companion = owner(scheme);
        if (companion)
            companion->asked.append(scheme);
        return companion != nullptr;
    }

    bool launch(const platform::RawUrl &url) override {
        Companion *companion = owner(url.scheme());
        if (!companion || !companion->starts)
            return false;
        companion->opened.append(url.text());
        platform::callLater([this, companion, url] {
            if (companions.contains(companion) && companion->onOpen)
                companion->onOpen(url);
        });
        return true;
    }

    QList<Companion *> companions;

private:
    Companion *owner(const QString &scheme) const {
        for (Companion *companion : companions) {
            if (companion->schemes.contains(scheme, Qt::CaseInsensitive))
                return companion;
        }
        return nullptr;
    }
};

CompanionDesktop &desktop() {
    static CompanionDesktop desktop;
    return desktop;
}

} // namespace

Companion::Companion(const QStringList &schemes) : schemes(schemes) {
    desktop().companions.append(this);
    platform::setUrlLauncher(&desktop());
}

Companion::~Companion() {
    desktop().companions.removeAll(this);
}

DesktopCompanion::DesktopCompanion(const QString &name, const QStringList &schemes,
                                   const QByteArray &moreLines)
    : m_recordPath(homePath(name + ".urls")) {
    const QString script = homePath(name + ".sh");
    const QString entry = platform::xdgDataHome() + "/applications/" + name + ".desktop";
    const QString defaults = platform::xdgConfigHome() + "/mimeapps.list";

    QString list = platform::readFile(defaults).value_or("[Default Applications]\n");
    for (const QString &scheme : schemes)
        list += "x-scheme-handler/" + scheme.toLower() + '=' + name + ".desktop\n";
    for (const auto &[path, text] :
         {std::pair{script, ("printf '%s\\n' \"$1\" >>" + m_recordPath + '\n').toUtf8()},
          {entry,
           ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=sh " + script + " %u\n")
                   .toUtf8() +
               moreLines},
          {defaults, list.toUtf8()}}) {
        if (!platform::writeFile(path, text, platform::Durability::Cached))
            qFatal("Cannot write %s", qPrintable(path));
    }
}

QStringList DesktopCompanion::opened() const {
    // What follows the last line break is still being written.
    QStringList lines = QString(platform::readFile(m_recordPath).value_or("")).split('\n');
    lines.removeLast();
    return lines;
}

} // namespace support
