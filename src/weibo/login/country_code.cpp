#include "weibo/login/country_code.h"

#include "platform/data/text.h"
#include "platform/resources.h"
#include "weibo/json/codec.h"

#include <QCollator>

#include <unicode/translit.h>

namespace weibo {
namespace {

icu::Transliterator *romanizer() {
    static icu::Transliterator *shared = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Transliterator::createInstance("Han-Latin; NFD", UTRANS_FORWARD, status);
    }();
    return shared;
}

/// The lower-case letter under which `character` is sorted, if there is one.
std::optional<QChar> initialOf(QChar character) {
    if (character.unicode() >= 0x4E00 && character.unicode() <= 0x9FA5 && romanizer()) {
        icu::UnicodeString reading(character.unicode());
        romanizer()->transliterate(reading);
        character = QChar(reading[0]);
    }
    if (character.unicode() < 128 && character.isLetter())
        return character.toLower();
    return std::nullopt;
}

} // namespace

Text firstPinyinLetter(const QString &text) {
    return text.isEmpty() ? Text() : QString(initialOf(text[0]).value_or('#'));
}

Text firstPinyinLettersOfEachWord(const QString &text) {
    QString letters = text;
    for (QChar &character : letters)
        character = initialOf(character).value_or(QChar(character.cell()));
    return text.isEmpty() ? Text() : letters;
}

QList<WBCountryCode>
WBCountryCode::objectsWithJSONCountryCodeDictionary(const QVariant &dictionary) {
    const QVariantMap entries = dictionary.toMap();
    QList<WBCountryCode> countries;
    for (const auto &[name, value] : entries.asKeyValueRange()) {
        const QVariantMap entry = value.toMap();
        QList<qint64> codes;
        for (const QVariant &code : entry.value("rule").toMap().value("mcc").toList())
            codes.append(platform::integerOf(code));
        countries.append({name, stringForKey(entry, "code").value_or(""), codes,
                          firstPinyinLettersOfEachWord(name), firstPinyinLetter(name)});
    }
    return countries;
}

QList<WBCountryCode> commonCountries() {
    return {{"中国", "0086", {460}},
            {"香港地区", "00852", {454}},
            {"澳门地区", "00853", {455}},
            {"台湾地区", "00886", {466}}};
}

QList<WBCountryCode> bundledCountries() {
    return WBCountryCode::objectsWithJSONCountryCodeDictionary(
        variantFromJSONData(platform::resourceData("data/weibo/countryList.json").value_or("")));
}

CountrySections indexedContactsArrayWithSortedContacts(QList<WBCountryCode> countries) {
    std::ranges::stable_sort(countries, {}, &WBCountryCode::sortName);
    CountrySections sections;
    for (const WBCountryCode &country : countries) {
        if (sections.isEmpty() || sections.last().last().sortSectionName != country.sortSectionName)
            sections.append(QList<WBCountryCode>());
        sections.last().append(country);
    }
    QCollator collator{QLocale(QLocale::Chinese)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (QList<WBCountryCode> &section : sections)
        std::ranges::stable_sort(section, std::cref(collator), &WBCountryCode::country);
    insertCommonUseData(sections);
    return sections;
}

void insertCommonUseData(CountrySections &sections) {
    sections.prepend(commonCountries());
}

} // namespace weibo
