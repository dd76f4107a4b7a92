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
    const WBCountryCode &currentCoutryCode() const { return m_current; }
    void setCurrentCoutryCode(const WBCountryCode &country);
    /// Whether the chosen country is that of the SIM card.
    bool isPhoneMacthCountry() const { return m_current.mcc.contains(m_simCode); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    const qint64 m_simCode;
    const CountrySections m_sections;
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
    void back();

protected:
    void viewDidLoad() override;

private:
    views::ListSource listSource() const;
    void addIndex(views::ListView *list);

    const CountrySections m_sections;
};

} // namespace weibo
