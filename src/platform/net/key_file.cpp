#include "platform/net/key_file.h"

#include <QChar>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

/// The reader's white space: a vertical tab is none.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

QByteArrayView withoutLeadingSpace(QByteArrayView text) {
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    return text;
}

QByteArrayView withoutTrailingSpace(QByteArrayView text) {
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

bool isContinuation(char c) {
    return (uchar(c) & 0xc0) == 0x80;
}

/// The character that a UTF-8 sequence at the start of `text` encodes, or none when the sequence
/// is not valid.
std::optional<char32_t> firstCharacter(QByteArrayView text) {
    const uchar lead = uchar(text.front());
    const qsizetype length = lead < 0x80   ? 1
                             : lead < 0xc2 ? 0
                             : lead < 0xe0 ? 2
                             : lead < 0xf0 ? 3
                             : lead < 0xf5 ? 4
                                           : 0;
    if (length == 0 || text.size() < length)
        return std::nullopt;
    char32_t value = length == 1 ? lead : lead & (0x7f >> length);
    for (qsizetype i = 1; i < length; ++i) {
        if (!isContinuation(text[i]))
            return std::nullopt;
        value = value << 6 | (uchar(text[i]) & 0x3f);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return std::nullopt;
    return value;
}

/// A locale's characters are letters, digits and "-_.@", each one the first of its sequence: the
/// reader passes over the continuation bytes that follow a character without looking at them.
bool isLocale(QByteArrayView locale) {
    for (qsizetype i = 0; i < locale.size();) {
        const char c = locale[i];
        const bool allowed = (c >= 0 && QByteArrayView("-_.@").contains(c)) || [&] {
            const std::optional<char32_t> character = firstCharacter(locale.sliced(i));
            return character && QChar::isLetterOrNumber(*character);
        }();
        if (!allowed)
            return false;
        for (++i; i < locale.size() && isContinuation(locale[i]); ++i) {
        }
    }
    return true;
}

/// A key's name has no brackets and ends in no blank, but it may be followed by a locale in
/// brackets: "Name[de]".
bool isKeyName(QByteArrayView key) {
    const qsizetype end =
        std::find_if(key.begin(), key.end(), [](char c) { return c == '[' || c == ']'; }) -
        key.begin();
    if (end == 0 || key.front() == ' ' || key[end - 1] == ' ')
        return false;
    if (end == key.size())
        return true;
    return key[end] == '[' && key.endsWith(']') && isLocale(key.sliced(end + 1).chopped(1));
}

/// A group's name is not empty and has no brackets and no control characters.
bool isGroupName(QByteArrayView name) {
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](char c) {
        return c == '[' || c == ']' || (uchar(c) < 0x20) || c == 0x7f;
    });
}

bool isUtf8(QByteArrayView text) {
    return !text.contains('\0') && text.isValidUtf8();
}

/// The character that a backslash and `c` stand for in a value, if any.
std::optional<char> escaped(char c) {
    switch (c) {
    case 's':
        return ' ';
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case '\\':
        return '\\';
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<KeyFile> KeyFile::parse(QByteArrayView text) {
    KeyFile file;
    std::optional<QByteArray> group;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        // Only a line break is "\r\n": a last line keeps its "\r", and so a value or a group's
        // name ends in it.
        if (end >= 0 && line.endsWith('\r'))
            line.chop(1);
        // The reader looks at a line as a C string, so what it sees ends at the first NUL byte;
        // only a group's name is then taken from the whole line, below.
        const QByteArrayView whole = withoutLeadingSpace(line);
        const qsizetype nul = whole.indexOf('\0');
        line = nul < 0 ? whole : whole.first(nul);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // A group's line ends at its first closing bracket, after which only blanks and tabs
            // may follow: a form feed or a second "\r" makes it no group. The reader steps over
            // the bytes there a character at a time, and so over any continuation bytes.
            const qsizetype close = line.indexOf(']');
            if (close < 0)
                return std::nullopt;
            for (qsizetype i = close + 1; i < line.size(); ++i) {
                if (!isContinuation(line[i]) && line[i] != ' ' && line[i] != '\t')
                    return std::nullopt;
            }
            // The name runs to the last closing bracket of the whole line, up to a NUL byte:
            // "[H]", a NUL and "]" is the group "H]", which is no name.
            QByteArrayView name = whole.first(whole.lastIndexOf(']')).sliced(1);
            if (const qsizetype end = name.indexOf('\0'); end >= 0)
                name.truncate(end);
            if (!isGroupName(name))
                return std::nullopt;
            if (!group)
                file.m_startGroup = name.toByteArray();
            group = name.toByteArray();
            file.m_groups[*group];
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || !group)
            return std::nullopt;
        const QByteArrayView key = withoutTrailingSpace(line.first(equals));
        if (!isKeyName(key))
            return std::nullopt;
        const QByteArrayView value = withoutLeadingSpace(line.sliced(equals + 1));
        // The encoding is compared whole, NUL bytes and all.
        if (key == "Encoding" && *group == file.m_startGroup &&
            withoutLeadingSpace(whole.sliced(equals + 1)).compare("UTF-8", Qt::CaseInsensitive) !=
                0)
            return std::nullopt;
        file.m_groups[*group].insert(key.toByteArray(), value.toByteArray());
    }
    return file;
}

QByteArrayList KeyFile::keys(const QByteArray &group) const {
    return m_groups.value(group).keys();
}

const QByteArray *KeyFile::raw(const QByteArray &group, const QByteArray &key) const {
    const auto found = m_groups.constFind(group);
    if (found == m_groups.cend())
        return nullptr;
    const auto value = found->constFind(key);
    return value == found->cend() ? nullptr : &*value;
}

std::optional<QByteArray> KeyFile::string(const QByteArray &group, const QByteArray &key) const {
    const QByteArray *value = raw(group, key);
    if (!value || !isUtf8(*value))
        return std::nullopt;
    QByteArray text;
    text.reserve(value->size());
    for (qsizetype i = 0; i < value->size(); ++i) {
        const char c = value->at(i);
        if (c != '\\') {
            text += c;
        } else if (i + 1 < value->size()) {
            const char next = value->at(++i);
            if (const std::optional<char> meant = escaped(next)) {
                text += *meant;
            } else {
                text += '\\';
                text += next;
            }
        }
    }
    return text;
}

std::optional<QStringList> KeyFile::stringList(const QByteArray &group,
                                               const QByteArray &key) const {
    const QByteArray *value = raw(group, key);
    if (!value || !isUtf8(*value))
        return std::nullopt;
    QStringList items;
    QByteArray item;
    for (qsizetype i = 0; i < value->size(); ++i) {
        const char c = value->at(i);
        if (c == ';') {
            items.append(QString::fromUtf8(std::exchange(item, {})));
        } else if (c != '\\') {
            item += c;
        } else if (++i == value->size()) {
            return std::nullopt;
        } else if (const char next = value->at(i); next == ';') {
            item += ';';
        } else if (const std::optional<char> meant = escaped(next)) {
            item += *meant;
        } else {
            return std::nullopt;
        }
    }
    // A last `;` ends the last item rather than starting an empty one.
    if (!item.isEmpty())
        items.append(QString::fromUtf8(item));
    return items;
}

bool KeyFile::flag(const QByteArray &group, const QByteArray &key) const {
    const QByteArray *value = raw(group, key);
    if (!value)
        return false;
    const QByteArrayView word = withoutTrailingSpace(*value);
    return word == "true" || word == "1";
}

} // namespace platform
