#pragma once

#include "platform/data/raw_url.h"
#include "weibo/label/attributed_text.h"

#include <QDateTime>
#include <QMap>
#include <QTimeZone>

#include <variant>

namespace weibo {

/// A range of text that stands for something.
struct TextLink {
    /// The address's components by name.
    using Address = QMap<QString, QString>;
    struct PhoneNumber {
        QString number;
    };
    struct Date {
        QDateTime date;
        std::optional<QTimeZone> timeZone;
        /// In seconds.
        double duration = 0;
    };

    TextRange range;
    /// The first is for a link whose meaning only the caller knows.
    std::variant<std::monostate, platform::RawUrl, Address, PhoneNumber, Date> target;
};

enum class DataDetectorType : uint { PhoneNumber = 1, Link = 2, Address = 4, CalendarEvent = 8 };
Q_DECLARE_FLAGS(DataDetectorTypes, DataDetectorType)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataDetectorTypes)

/// Finds by pattern, in the order of the text: web and mail addresses, phone numbers, and dates
/// that start with the year, which are local and at noon unless a time follows. Postal addresses
/// follow no pattern, and are never found.
std::vector<TextLink> detectLinks(const QString &text, TextRange range, DataDetectorTypes types);

} // namespace weibo
