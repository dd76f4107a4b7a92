#include "weibo/login/country_picker.h"

#include "platform/data/text.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/navigation_bar.h"
#include "weibo/controls/geometry.h"
#include "weibo/pages/presentation.h"

namespace weibo {
namespace {

using views::add;
using views::IndexPath;
using views::Label;
using views::TextStyle;

constexpr int kIndexWidth = 24;
constexpr int kIndexRowHeight = 16;

views::ListCell *makeCell(const WBCountryCode &country, QSize size) {
    constexpr int kIndent = 15;
    constexpr int kCodeWidth = 70;
    auto *cell = new views::ListCell(country.country);
    cell->backgroundColor = Qt::white;
    const int codeLeft = size.width() - kIndexWidth - 6 - kCodeWidth;
    add<Label>(cell, QRect(kIndent, 0, codeLeft - kIndent, size.height()), country.country,
               TextStyle{views::font(16), QColor(51, 51, 51)});
    add<Label>(cell, QRect(codeLeft, 0, kCodeWidth, size.height()), country.code,
               TextStyle{views::font(16), QColor(80, 80, 80), Qt::AlignRight});
    return cell;
}

} // namespace

WBPhoneCountryView::WBPhoneCountryView(const Text &simCountryCode,
                                       const QList<WBCountryCode> &countries)
    : m_simCode(platform::integerValue(
          getSimCardInformation(simCountryCode ? QVariant(*simCountryCode) : QVariant()))),
      m_sections(indexedCountries(countries)) {
    setBackgroundImage({bundlePicture("login_country_background"), 100, 20});
    setBackgroundImage({bundlePicture("login_country_background_highlighted"), 100, 20},
                       views::ControlState::Highlighted);
    const TextStyle style{.font = views::font(16), .alignment = Qt::AlignHCenter};
    m_codeLabel = new Label({}, style, this);
    m_countryLabel = new Label({}, style, this);
    m_arrow = add<views::ImageView>(this, {0, 0, 12, 12}, bundlePicture("common_icon_arrow"));

    setCurrentCoutryCode(commonCountries().first());
    matchingMCC(countries);
}

QString WBPhoneCountryView::getSimCardInformation(const QVariant &reported) {
    return isStringNull(reported) ? "460" : reported.toString();
}

bool WBPhoneCountryView::isStringNull(const QVariant &value) {
    static const QStringList kNoCard = {"", "(null)", "65535"};
    return !platform::valueAs<QString>(value) || kNoCard.contains(value.toString());
}

void WBPhoneCountryView::matchingMCC(const QList<WBCountryCode> &countries) {
    if (m_simCode == 0)
        return;
    const auto home = std::ranges::find_if(countries, [this](const WBCountryCode &country) {
        return country.mcc.contains(m_simCode);
    });
    if (home != countries.end())
        setCurrentCoutryCode(*home);
}

void WBPhoneCountryView::setCurrentCoutryCode(const WBCountryCode &country) {
    m_current = country;
    m_codeLabel->setText(country.code);
    m_countryLabel->setText(country.country);
    setAccessibleName(country.country);
}

void WBPhoneCountryView::resizeEvent(QResizeEvent *event) {
    constexpr int kCodeWidth = 92;
    setWbRight(m_arrow, width() - 22);
    setWbCenterY(m_arrow, height() / 2.0);
    m_codeLabel->setGeometry(0, 0, kCodeWidth, height());
    m_countryLabel->setGeometry(kCodeWidth, 0, wbLeft(m_arrow) - kCodeWidth, height());
    WBBasicButton::resizeEvent(event);
}

WBCountryCodeViewController::WBCountryCodeViewController(CountrySections sections)
    : m_sections(std::move(sections)) {}

QString WBCountryCodeViewController::titleForSection(int section) const {
    if (m_sections[section].isEmpty())
        return {};
    return section == 0 ? "常用"
                        : m_sections[section].last().sortSectionName.value_or("").toUpper();
}

QStringList WBCountryCodeViewController::sectionIndexTitles() const {
    QStringList titles;
    for (const QList<WBCountryCode> &section : m_sections) {
        titles.append(section == m_sections.first()
                          ? "+"
                          : section.value(0).sortSectionName.value_or("").toUpper());
    }
    return titles;
}

void WBCountryCodeViewController::back() {
    dismissScreen(*this);
}

void WBCountryCodeViewController::viewDidLoad() {
    view()->setBackgroundColor(Qt::white);
    navigationBar()->setTitle("选择国家");
    navigationBar()->setLeftItem(navigationBar()->textItem("取消", this, [this] { back(); }));

    auto *list = add<views::ListView>(view(), view()->rect());
    views::fillParent(list);
    list->setBackgroundColor(QColor(248, 248, 248));
    list->setSeparatorColor(QColor(230, 230, 230));
    list->setSource(listSource());
    connect(list, &views::ListView::rowSelected, this, [this](IndexPath path) {
        if (!countryCodeDidSelect)
            return;
        countryCodeDidSelect(m_sections[path.section][path.row]);
        back();
    });
    addIndex(list);
}

views::ListSource WBCountryCodeViewController::listSource() const {
    const auto makeHeader = [this](int section, QSize size) {
        auto *header = new views::View;
        add<Label>(header, QRect(10, 0, size.width(), size.height() - 2), titleForSection(section),
                   TextStyle{views::font(14), QColor(146, 146, 146)});
        return header;
    };
    return {.sectionCount = [this] { return int(m_sections.size()); },
            .rowCount = [this](int section) { return int(m_sections[section].size()); },
            .rowHeight = [](IndexPath) { return 40; },
            .makeCell =
                [this](IndexPath path, QSize size) {
                    return makeCell(m_sections[path.section][path.row], size);
                },
            .sectionTitle = [this](int section) { return titleForSection(section); },
            .makeHeader = makeHeader,
            .headerHeight = 21};
}

void WBCountryCodeViewController::addIndex(views::ListView *list) {
    const QStringList titles = sectionIndexTitles();
    const auto jumpTo = [list](int section) {
        list->scrollToRow({section, 0}, Qt::AlignTop, false);
    };
    auto *index =
        add<QWidget>(view(), QRect(0, 0, kIndexWidth, int(titles.size()) * kIndexRowHeight));
    for (int section = 0; section < titles.size(); ++section) {
        auto *button = add<views::Button>(
            index, QRect(0, section * kIndexRowHeight, kIndexWidth, kIndexRowHeight),
            titles[section]);
        button->setFont(views::boldFont(11));
        button->setTitleColor(views::kTintColor);
        button->onTap(list, [=] { jumpTo(section); });
    }
    // A finger that slides along the index takes the list with it.
    new views::PanRecognizer(index, [=] {
        const QPointF finger = index->findChild<views::PanRecognizer *>()->location(index);
        jumpTo(int(std::floor(finger.y() / kIndexRowHeight)));
    });
    connect(view(), &views::View::resized, index, [this, index] {
        setWbRight(index, view()->width());
        setWbCenterY(index, view()->height() / 2.0);
    });
}

} // namespace weibo
