#pragma once

#include "weibo/util/text.h"

namespace weibo {

/// The pinyin initial of a Chinese character, an ASCII letter in lower case, and "#" for any other
/// first character. Nothing for an empty text.
Text firstPinyinLetter(const QString &text);
/// Likewise for each character, but one that is neither keeps its low byte.
Text firstPinyinLettersOfEachWord(const QString &text);

struct WBCountryCode {
    QString country;
    /// With the international prefix, as "0086".
    QString code;
    /// The mobile country codes.
    QList<qint64> mcc;
    Text sortName;
    Text sortSectionName;

    /// From a map of names to {"code": ..., "rule": {"mcc": [...]}}.
    static QList<WBCountryCode> objectsWithJSONCountryCodeDictionary(const QVariant &dictionary);

    bool operator==(const WBCountryCode &) const = default;
};

using CountrySections = QList<QList<WBCountryCode>>;

/// The entries that are offered first, the default one in front.
QList<WBCountryCode> commonCountries();
/// The list in the resources; empty if it cannot be read.
QList<WBCountryCode> bundledCountries();
/// The common entries, and then a section for each initial.
CountrySections indexedContactsArrayWithSortedContacts(QList<WBCountryCode> countries);
/// Puts the common entries in front, as a section of their own.
void insertCommonUseData(CountrySections &sections);

} // namespace weibo
