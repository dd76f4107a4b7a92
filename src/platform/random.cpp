#include "platform/random.h"

#include <QRandomGenerator>
#include <QUuid>

#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::function<quint32()> g_source;

} // namespace

quint32 randomNumber() {
    const std::lock_guard lock(g_mutex);
    return g_source ? g_source() : QRandomGenerator::system()->generate();
}

quint32 randomBelow(quint32 bound) {
    return bound == 0 ? 0 : randomNumber() % bound;
}

QByteArray randomBytes(qsizetype count) {
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return {reinterpret_cast<const char *>(words.constData()), count};
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void setRandomSource(std::function<quint32()> source) {
    const std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

} // namespace platform
