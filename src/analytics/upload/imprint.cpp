#include "analytics/upload/imprint.h"

#include "analytics/app.h"
#include "analytics/thrift/coding.h"
#include "analytics/upload/experiment.h"
#include "analytics/util.h"
#include "platform/data/digest.h"
#include "platform/data/text.h"

namespace analytics {
namespace {

using Properties = QMap<QString, wire::WireImprintValue>;

constexpr qint32 kAccepted = 1;
constexpr qint64 kMaxDefcon = 3;

Properties propertiesOf(const wire::WireImprint &imprint) {
    return imprint.property.value().value_or(Properties());
}

void applyDefcon(const std::optional<QString> &text) {
    if (!text) {
        AnalyticsConfig::removeConfigureWithKey(key::kDefcon);
        return;
    }
    const qint64 level = platform::integerValue(*text);
    const bool known = level >= 0 && level <= kMaxDefcon;
    AnalyticsConfig::setConfigure(known ? *text : QString("0"), key::kDefcon);
}

void storeMerged(const Properties &changes, qint32 version) {
    wire::WireImprint merged = storedImprint().value_or(wire::WireImprint());
    Properties &properties = merged.property.edit();
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        if (change->value.get())
            properties.insert(change.key(), *change);
        else
            properties.remove(change.key());
    }
    merged.version = version;
    merged.checksum = generateImprintChecksum(merged);
    AnalyticsConfig::setConfigure(wire::toBytes(merged), key::kImprint);
}

} // namespace

std::optional<wire::WireImprint> storedImprint() {
    // The gate asks at every event, so the last reading is kept for as long as the bytes stay.
    struct Reading {
        std::optional<QByteArray> bytes;
        std::optional<wire::WireImprint> imprint;
    };
    static auto &last = *new Reading;

    const auto bytes =
        platform::valueAs<QByteArray>(AnalyticsConfig::configureWithKey(key::kImprint));
    if (!bytes)
        return std::nullopt;
    if (bytes != last.bytes)
        last = {bytes, wire::fromBytes<wire::WireImprint>(*bytes)};
    return last.imprint;
}

std::optional<QString> imprintPropertyValueWithKey(const QString &key) {
    const auto imprint = storedImprint();
    if (!imprint)
        return std::nullopt;
    return propertiesOf(*imprint).value(key).value.value();
}

QString generateImprintChecksum(const wire::WireImprint &imprint) {
    const Properties properties = propertiesOf(imprint);
    QStringList keys = properties.keys();
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });

    QString text;
    for (const QString &key : std::as_const(keys)) {
        const wire::WireImprintValue property = properties[key];
        text += key;
        if (property.value.isSet())
            text += property.value.value().value_or(kAbsentText);
        text += QString::number(property.ts.value()) + property.guid.value().value_or(kAbsentText);
    }
    return platform::md5Hex((text + QString::number(imprint.version.value())).toUtf8());
}

bool validateImprintChecksum(const wire::WireImprint &imprint) {
    return imprint.property.get() && imprint.checksum.value() == generateImprintChecksum(imprint);
}

void updateImprint(const wire::WireImprint &changes) {
    const Properties properties = propertiesOf(changes);
    if (properties.contains("defcon"))
        applyDefcon(properties["defcon"].value.value());
    storeMerged(properties, changes.version.value());

    const bool experimenting = !AnalyticsApp::isIntegratedTestModel();
    const bool newExperiment = experimenting && properties.contains("client_test");
    if (newExperiment) {
        if (const auto parameters = properties["client_test"].value.value())
            configureExperimentWithString(*parameters);
        else
            endExperiment();
    }
    if (newExperiment || (experimenting && properties.contains("test_report_interval")) ||
        properties.contains("report_interval")) {
        AnalyticsApp::sharedInstance().logSendInterval = AnalyticsApp::minReportInterval();
    }
}

bool verifyResponseData(const QByteArray &body) {
    const auto response = wire::fromBytes<wire::WireResponse>(body);
    if (response.resp_code.value() != kAccepted)
        return false;
    if (const auto *imprint = response.imprint.get(); imprint && validateImprintChecksum(*imprint))
        updateImprint(*imprint);
    return true;
}

} // namespace analytics
