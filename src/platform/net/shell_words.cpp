#include "platform/net/shell_words.h"

#include <utility>

namespace platform {

std::optional<QByteArrayList> shellWords(const QByteArray &line) {
    QByteArrayList words;
    QByteArray word;
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord)
            words.append(std::exchange(word, {}));
        inWord = false;
    };
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            endWord();
            continue;
        }
        if (c == '#' && !inWord) {
            while (i + 1 < size && line[i + 1] != '\n')
                ++i;
            continue;
        }
        if (c == '\\') {
            if (++i == size)
                return std::nullopt;
            // An escaped line break joins the lines.
            if (line[i] != '\n') {
                word += line[i];
                inWord = true;
            }
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const qsizetype end = line.indexOf('\'', i + 1);
            if (end < 0)
                return std::nullopt;
            word += line.sliced(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == size)
                    return std::nullopt;
                if (line[i] == '"')
                    break;
                if (line[i] == '\\' && i + 1 < size &&
                    QByteArrayView("\"\\$`\n").contains(line[i + 1])) {
                    if (line[++i] != '\n')
                        word += line[i];
                } else {
                    word += line[i];
                }
            }
        } else {
            word += c;
        }
    }
    endWord();
    return words;
}

std::optional<QByteArrayList> programsOf(const QByteArray &line) {
    const std::optional<QByteArrayList> words = shellWords(line);
    if (!words || words->isEmpty())
        return std::nullopt;
    const QByteArray &first = words->first();
    if (first != "env" && !first.endsWith("/env"))
        return QByteArrayList{first};
    qsizetype next = 1;
    bool searchPathSet = false;
    for (; next < words->size() && words->at(next).indexOf('=') > 0 &&
           !words->at(next).startsWith('-');
         ++next) {
        if (words->at(next).startsWith("PATH="))
            searchPathSet = true;
    }
    // An option may change how `env` runs what follows, and a PATH that it sets changes where it
    // looks for it: then only `env` itself is known to be needed.
    if (next == words->size() || words->at(next).startsWith('-') || searchPathSet)
        return QByteArrayList{first};
    return QByteArrayList{first, words->at(next)};
}

} // namespace platform
