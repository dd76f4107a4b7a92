#include "app/home/intercept_counter.h"

#include "platform/application/lifecycle.h"
#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/random.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "platform/storage/user_defaults.h"

namespace app {
namespace {

const QString kCountKey = "NUMBERVALUE";
constexpr double kStepSeconds = 300;

InterceptCounter *g_newest = nullptr;

// A damaged file can hold any number, and a step must not overflow it.
qint64 bounded(qint64 figure) {
    return std::clamp<qint64>(figure, 0, std::numeric_limits<int>::max());
}

} // namespace

InterceptCounter::InterceptCounter(views::Label *label) : m_label(label) {
    if (g_newest) {
        g_newest->saveData();
        g_newest->m_timer.stop();
    }
    g_newest = this;

    m_count = bounded(getNumberValue());
    show(m_count);
    const auto saved = platform::readPropertyList(filePath(), QMetaType::QVariantList);
    if (const auto text = platform::valueAs<QString>(saved.value_or(QVariant()).toList().value(0)))
        show(platform::integerValue(*text));

    m_timer.startRepeating(kStepSeconds, [this] { updateText(); });
    platform::observe(platform::kDidEnterBackground, this, [this](const auto &) { saveData(); });
}

InterceptCounter::~InterceptCounter() {
    if (g_newest == this)
        g_newest = nullptr;
}

void InterceptCounter::show(qint64 figure) {
    m_label->setText(QString::asprintf("%04lld", bounded(figure)));
}

void InterceptCounter::storeCount() const {
    if (g_newest == this)
        addNumber(int(m_count));
}

void InterceptCounter::saveData() const {
    if (g_newest != this)
        return;
    storeCount();
    const auto saved = platform::writePropertyList(filePath(), QStringList(m_label->text()),
                                                   platform::PropertyListFormat::Xml);
    if (!saved)
        platform::log("quorbela: cannot save " + saved.error().description());
}

QString InterceptCounter::filePath() {
    return platform::documentsDirectory() + "/text.data";
}

void InterceptCounter::addNumber(int number) {
    platform::UserDefaults::standard().set(kCountKey, QString::number(number));
}

qint64 InterceptCounter::getNumberValue() {
    return platform::UserDefaults::standard().integer(kCountKey);
}

void InterceptCounter::updateText() {
    const qint64 shown = platform::integerValue(m_label->text());
    const qint64 step = platform::randomBelow(3) + 1;
    if (shown < m_count)
        return show(shown + step);
    m_count = bounded(m_count + step);
    show(m_count);
}

} // namespace app
