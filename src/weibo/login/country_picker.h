#pragma once

#include "platform/views/label.h"
#include "platform/views/list_view.h"
#include "platform/views/view_controller.h"
#include "weibo/controls/basic_button.h"
#include "weibo/login/country_code.h"

namespace weibo {

/// The button that shows the chosen country. It starts with that of the SIM card.
class WBPhoneCountryView : public WBBasicButton {
public:
    /// Without a usable mobile country code, as on this device, China's stands in.
    explicit WBPhoneCountryView(const Text &simCountryCode = {},
                                const QList<WBCountryCode> &countries = bundledCountries());

    const CountrySections &countryArray() const { return m_sections; }
    /// What the picker that the button opens offers; the chosen country stays.
    void setCountryArray(CountrySections sections) { m_sections = std::move(sections); }
    const WBCountryCode &currentCoutryCode() const { return m_current; }
    void setCurrentCoutryCode(const WBCountryCode &country);
    /// Whether the chosen country is that of the SIM card.
    bool isPhoneMacthCountry() const { return m_current.mcc.contains(m_simCode); }

    /// The mobile country code of the SIM card, as the constructor was told it.
    qint64 countryCodeStr() const { return m_simCode; }
    views::Label *codeLabel() const { return m_codeLabel; }
    views::Label *countryLabel() const { return m_countryLabel; }
    /// What the cellular provider reports, or "460" when it reports nothing.
    static QString getSimCardInformation(const QVariant &reported);
    /// Whether a provider's answer stands for no SIM card.
    static bool isStringNull(const QVariant &value);
    /// Makes the first of `countries` that the SIM card's code belongs to the current one.
    void matchingMCC(const QList<WBCountryCode> &countries);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    const qint64 m_simCode;
    CountrySections m_sections;
    WBCountryCode m_current;
    views::Label *m_codeLabel;
    views::Label *m_countryLabel;
    QWidget *m_arrow;
};

/// The list of countries, with an index at its right.
class WBCountryCodeViewController : public views::ViewController {
public:
    explicit WBCountryCodeViewController(CountrySections sections);

    /// The screen leaves after this call. Without it a tap does nothing.
    std::function<void(const WBCountryCode &)> countryCodeDidSelect;

    QString titleForSection(int section) const;
    QStringList sectionIndexTitles() const;
    qsizetype numberOfSections() const { return m_sections.size(); }
    qsizetype numberOfRowsInSection(int section) const { return m_sections.value(section).size(); }
    void back();

protected:
    void viewDidLoad() override;

private:
    views::ListSource listSource() const;
    void addIndex(views::ListView *list);

    const CountrySections m_sections;
};

} // namespace weibo
