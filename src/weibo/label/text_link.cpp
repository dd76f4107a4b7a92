#include "weibo/label/text_link.h"

#include <QRegularExpression>

#include <algorithm>

namespace weibo {
namespace {

using Target = decltype(TextLink::target);

std::optional<Target> webAddress(const QRegularExpressionMatch &match) {
    return platform::RawUrl((match.hasCaptured(1) ? "" : "http://") + match.captured());
}

std::optional<Target> mailAddress(const QRegularExpressionMatch &match) {
    return platform::RawUrl("mailto:" + match.captured());
}

std::optional<Target> date(const QRegularExpressionMatch &match) {
    const auto field = [&](int group) { return match.captured(group).toInt(); };
    const QDate day(field(1), field(2), field(3));
    const QTime time = match.hasCaptured(4) ? QTime(field(4), field(5), field(6)) : QTime(12, 0);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return TextLink::Date{QDateTime(day, time)};
}

std::optional<Target> phoneNumber(const QRegularExpressionMatch &match) {
    const QString number = match.captured();
    const auto digits = std::ranges::count_if(number, [](QChar unit) { return unit.isDigit(); });
    if (digits < 7 || digits > 15)
        return std::nullopt;
    return TextLink::PhoneNumber{number};
}

struct Detector {
    DataDetectorType type;
    QRegularExpression pattern;
    std::optional<Target> (*target)(const QRegularExpressionMatch &);
};

/// Text that one has matched is not offered to those after it: the digits of a date or a web
/// address are no phone number. `\w` and `\d` are ASCII, as Chinese sets no space around a link.
const auto &detectors() {
    static const Detector table[] = {
        {DataDetectorType::Link,
         QRegularExpression(R"((?i)(?<![\w@.])(?:((?:https?|ftp)://)|www\.))"
                            R"([\w\-.~:/?#@!$&*+,;=%]*[\w/=#])"),
         webAddress},
        {DataDetectorType::Link,
         QRegularExpression(R"((?<![\w.+\-])[\w.+\-]{1,64}@(?:[\w\-]{1,63}\.){1,8}[A-Za-z]{2,})"),
         mailAddress},
        {DataDetectorType::CalendarEvent,
         QRegularExpression(R"((?<![\d\-])(\d{4})[\-/.年](\d\d?)[\-/.月](\d\d?)(?!\d)日?)"
                            R"((?:[ T]?(\d\d?):(\d\d)(?::(\d\d))?)?)"),
         date},
        {DataDetectorType::PhoneNumber,
         QRegularExpression(R"((?<![\w.])(?:\+\d{1,3}[ \-]?)?(?:\(\d{2,4}\) ?)?)"
                            R"((?:\d{7,15}|\d{2,4}(?:[ \-]\d{3,8}){1,3})(?!\w|\.\d))"),
         phoneNumber},
    };
    return table;
}

} // namespace

std::vector<TextLink> detectLinks(const QString &text, TextRange range, DataDetectorTypes types) {
    range = intersection(range, {0, text.size()});
    QString unclaimed = text.mid(range.location, range.length);
    std::vector<TextLink> links;
    for (const Detector &detector : detectors()) {
        for (const QRegularExpressionMatch &match : detector.pattern.globalMatch(unclaimed)) {
            const TextRange found{range.location + match.capturedStart(), match.capturedLength()};
            std::fill_n(unclaimed.begin() + match.capturedStart(), found.length, '\n');
            if (const auto target = detector.target(match); target && types.testFlag(detector.type))
                links.push_back({found, *target});
        }
    }
    std::ranges::sort(links, {}, [](const TextLink &link) { return link.range.location; });
    return links;
}

} // namespace weibo
