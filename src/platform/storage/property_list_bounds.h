#pragma once

#include <QByteArray>

/// libplist recurses without a limit and copies whatever is referred to twice, so a few hostile
/// bytes can overflow its stack or fill the memory; and it aborts on a key that holds a zero.
/// These checks come before it.
namespace platform {

constexpr int kMaxPropertyListDepth = 128;

bool isBoundedBinaryPropertyList(const QByteArray &bytes);
bool isBoundedXmlPropertyList(const QByteArray &bytes);

} // namespace platform
