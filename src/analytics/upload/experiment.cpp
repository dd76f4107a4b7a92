#include "analytics/upload/experiment.h"

#include "analytics/config.h"
#include "analytics/upload/envelope.h"
#include "analytics/util.h"
#include "platform/data/text.h"

namespace analytics {
namespace {

const QString kPolicyTest = QStringLiteral("RPT");
constexpr int kGroupByte = 6;
constexpr int kParticipationByte = 12;
constexpr qint32 kNoTestValue = -1;

struct Experiment {
    QString groupKey;
    QStringList weights;
    QString participationKey;
    float share = 0;
    QString testKey;
    QStringList values;
};

float floatValue(const QString &text) {
    constexpr double limit = std::numeric_limits<float>::max();
    return float(std::clamp(platform::doubleValue(text), -limit, limit));
}

std::optional<int> weightedGroup(const QStringList &weights) {
    const float probability = calcProbWithSigIndex(kGroupByte);
    float sum = 0;
    for (int index = 0; index < weights.size(); ++index) {
        const float weight = floatValue(weights[index]);
        if (sum - 0.000001 < probability && probability < sum + weight)
            return index + 1;
        sum += weight;
    }
    return std::nullopt;
}

/// Counted from 1.
std::optional<int> groupIn(const Experiment &experiment) {
    if (experiment.groupKey == "SIG7" && experiment.weights.size() == experiment.values.size())
        return weightedGroup(experiment.weights);
    if (experiment.groupKey == "FIXED" && experiment.weights.size() <= experiment.values.size()) {
        const qint64 group = platform::integerValue(experiment.weights.first());
        if (group >= 1 && group <= experiment.values.size())
            return int(group);
    } else {
        analyticsLog("ERROR: unknow experiment group key");
    }
    return std::nullopt;
}

qint32 testValue(const Experiment &experiment, int group) {
    if (experiment.participationKey != "SIG13" ||
        calcProbWithSigIndex(kParticipationByte) >= experiment.share) {
        return kNoTestValue;
    }
    if (experiment.testKey != kPolicyTest) {
        analyticsLog("ERROR: unknow experiment test key");
        return kNoTestValue;
    }
    return truncated<qint32>(platform::integerValue(experiment.values[group - 1]));
}

} // namespace

void configureExperimentWithString(const QString &parameters) {
    if (AnalyticsUtil::isEmptyString(parameters))
        return;
    const QStringList fields = parameters.split('|');
    if (fields.size() != 6) {
        analyticsLog("ERROR: experiment params invalid.");
        return;
    }
    const Experiment experiment{fields[0], fields[1].split(','), fields[2], floatValue(fields[3]),
                                fields[4], fields[5].split(',')};
    const std::optional<int> group = groupIn(experiment);
    const qint32 value = group ? testValue(experiment, *group) : kNoTestValue;

    QVariantMap groups = AnalyticsConfig::configureWithKey(key::kExperimentGroups).toMap();
    if (value != kNoTestValue) {
        groups.insert(kPolicyTest, *group);
        AnalyticsConfig::setConfigure(value, key::kExperimentPolicy);
    } else if (experiment.testKey == kPolicyTest) {
        groups.remove(kPolicyTest);
        AnalyticsConfig::removeConfigureWithKey(key::kExperimentPolicy);
    }
    AnalyticsConfig::setConfigure(groups, key::kExperimentGroups);
}

void endExperiment() {
    AnalyticsConfig::removeConfigureWithKey(key::kExperimentGroups);
    AnalyticsConfig::removeConfigureWithKey(key::kExperimentPolicy);
}

float calcProbWithSigIndex(int index) {
    const QByteArray signature = AnalyticsEnvelope::signature().value_or(QByteArray());
    return float(signature.mid(index, 3).toHex().left(5).toInt(nullptr, 16)) / (1 << 20);
}

} // namespace analytics
