#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <variant>

namespace app {

/// The help list offers all but the last.
enum class HelpTopic { Repair, Video, Net, Install, Wifi, All, Tencent };

struct HelpText {
    /// What stands between square brackets is red; the brackets are not shown.
    QString markedText;
    QColor color = Qt::black;
};

struct HelpPicture {
    QString name;
    /// As a share of the screen's height; 0 for a screenshot, which keeps a phone's proportions.
    double height = 0;
};

struct HelpContent {
    QString question;
    /// The page's least height, in screens.
    double screens = 1;
    QList<std::variant<HelpText, HelpPicture>> body;
};

HelpContent helpContent(HelpTopic topic);

} // namespace app
