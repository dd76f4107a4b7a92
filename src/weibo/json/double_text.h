#pragma once

namespace weibo {

/// The room that `writeDouble17` needs. Its text is shorter: the rest is scratch, so that the
/// digits can be laid out by copies of a fixed size.
inline constexpr int kDouble17Room = 40;

/// Writes the finite `number` as "%.17g" does in the C locale: 17 significant digits, correctly
/// rounded with ties to even, trailing zeros dropped. `out` has `kDouble17Room` bytes of room;
/// returns the end of the text.
char *writeDouble17(char *out, double number);

} // namespace weibo
