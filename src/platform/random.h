#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

/// Chance, from the system's secure generator. Any thread.
namespace platform {

quint32 randomNumber();
/// From 0 to `bound` - 1; 0 for a bound of 0.
quint32 randomBelow(quint32 bound);
QByteArray randomBytes(qsizetype count);
/// A new UUID in upper case, with hyphens and without braces.
QString newUuid();

/// For tests: what `randomNumber` and `randomBelow` draw from. An empty function restores chance.
void setRandomSource(std::function<quint32()> source);

} // namespace platform
