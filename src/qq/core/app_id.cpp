#include "qq/core/app_id.h"

#include "platform/resources.h"

namespace qq::TXAppidConvert {
namespace {

constexpr qsizetype kMaxDigits = 10;

struct Record {
    quint32 connectionId;
    quint32 qqAppId;
};

std::optional<Record> record;

} // namespace

QList<Alias> parseAliases(const QByteArray &table) {
    QList<Alias> aliases;
    for (const QByteArray &line : table.split('\n')) {
        const QByteArrayList numbers = line.simplified().split(' ');
        const Alias alias{numbers.value(0).toUInt(), numbers.value(1).toUInt()};
        if (numbers.size() == 2 && alias.qqAppId != 0 && alias.connectionId != 0)
            aliases.append(alias);
    }
    return aliases;
}

const QList<Alias> &shippedAliases() {
    static const auto *aliases = new QList<Alias>(
        parseAliases(platform::resourceData("data/qq/app_ids.txt").value_or(QByteArray())));
    return *aliases;
}

bool InitWithAppId(const QString &appId, const QList<Alias> &aliases) {
    record.reset();
    const auto isDigit = [](QChar unit) { return unit >= '0' && unit <= '9'; };
    if (appId.size() > kMaxDigits || !std::ranges::all_of(appId, isDigit) ||
        appId.toULongLong() > std::numeric_limits<quint32>::max())
        return false;

    const quint32 number = appId.toUInt();
    const auto alias = std::ranges::find(aliases, number, &Alias::connectionId);
    record = Record{number, alias == aliases.end() ? number : alias->qqAppId};
    return true;
}

Text GetConnectionAppId() {
    return record ? QString::number(record->connectionId) : Text();
}

Text GetMQQAppId() {
    return record ? QString::asprintf("QQ%08X", record->qqAppId) : Text();
}

} // namespace qq::TXAppidConvert
