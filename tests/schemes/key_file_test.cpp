// The key-file reader and the command-line splitter against the desktop's own library, which reads
// and runs the same files.

#include "platform/net/key_file.h"
#include "platform/net/shell_words.h"

#include <glib.h>

#include <gmock/gmock.h>

#include <memory>

namespace platform {
namespace {

struct Reading {
    bool loads = false;
    std::optional<QByteArray> string;
    std::optional<QStringList> list;
    bool flag = false;
};

bool operator==(const Reading &a, const Reading &b) {
    return a.loads == b.loads && a.string == b.string && a.list == b.list && a.flag == b.flag;
}

void PrintTo(const Reading &reading, std::ostream *out) {
    *out << (reading.loads ? "loads" : "refused");
    if (reading.string)
        *out << ", string \"" << reading.string->toStdString() << '"';
    if (reading.list)
        *out << ", list [" << reading.list->join('|').toStdString() << ']';
    *out << (reading.flag ? ", true" : "");
}

/// Key "k" of group "G", as our reader reads it.
Reading ours(const QByteArray &text) {
    const std::optional<KeyFile> file = KeyFile::parse(text);
    if (!file)
        return {};
    return {.loads = true,
            .string = file->string("G", "k"),
            .list = file->stringList("G", "k"),
            .flag = file->flag("G", "k")};
}

/// The same as the desktop's library reads it.
Reading theDesktops(const QByteArray &text) {
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(),
                                                                     g_key_file_free);
    if (!g_key_file_load_from_data(file.get(), text.constData(), text.size(), G_KEY_FILE_NONE,
                                   nullptr))
        return {};
    Reading reading{.loads = true};
    if (gchar *value = g_key_file_get_string(file.get(), "G", "k", nullptr)) {
        reading.string = QByteArray(value);
        g_free(value);
    }
    gsize length = 0;
    if (gchar **items = g_key_file_get_string_list(file.get(), "G", "k", &length, nullptr)) {
        reading.list = QStringList();
        for (gsize i = 0; i < length; ++i)
            reading.list->append(QString::fromUtf8(items[i]));
        g_strfreev(items);
    }
    reading.flag = g_key_file_get_boolean(file.get(), "G", "k", nullptr);
    return reading;
}

TEST(KeyFile, ReadsWhatTheDesktopsReaderReadsAndRefusesWhatItRefuses) {
    const char *const lines[] = {
        // Keys and their locales.
        "k=a", "k[de]=a", "k[sr@latin]=a", "k[de_DE.UTF-8]=a", "k[zh-Hant]=a", "k[]=a", "k[中文]=a",
        "k[é]=a", "k[a\x80]=a", "k[\x80]=a", "k[a\xc3]=a", "k[a\xc3(]=a", "k[a€]=a", "k[²]=a",
        "k[a\xcc\x81]=a", "k[a/b]=a", "k[a b]=a", "k[de,fr]=a", "k[a+b]=a", "k[de]x=a", "k[de=a",
        "k[d[e]=a", "k[de]]=a", "k [de]=a", "k\t[de]=a", "k]=a", "k x=a", "k/x=a", "=a", " =a", "k",
        "[x]k=a",
        // Blanks around keys and values, and line ends.
        "k = a", "k\t=\ta", "k\f=a", "k\v=a", "\fk=a", "\vk=a", "k=\va", "k=a \t", "k=a\r",
        "k=a\r\r", "k[de]\v=a",
        // Escapes, lists and texts that are not UTF-8.
        "k=a\\sb", "k=a\\tb\\nc\\rd", "k=a\\\\b", "k=a\\qb", "k=a\\", "k=a\\;b", "k=a;b",
        "k=a; b ;", "k=;;a", "k=a;;", "k=;", "k=a\\\\;b", "k=a;\\sb", "k=\xff", "k=a;\xc3(",
        "k=\xed\xa0\x80", "k=\xc0\x80",
        // Flags.
        "k=true", "k=1", "k=true ", "k=1\t", "k=true\f", "k=true\v", "k=True", "k=yes", "k=0",
        "k=true\\s",
        // Encodings, which only the first group names.
        "Encoding=UTF-8\nk=a", "Encoding=utf-8\nk=a", "Encoding=ISO-8859-1\nk=a",
        "Encoding=UTF-8 \nk=a", "Encoding[de]=latin1\nk=a", "k=a\n[H]\nEncoding=latin1",
        // Groups.
        "k=a\n[H\x7f]", "k=a\n[H\tI]", "k=a\n[]", "k=a\n[H [I]", "k=a\n[H ]I]", "k=a\n[H] x",
        "k=a\n[H] \t", "k=a\n[H]\v", "k=a\n [H]", "k=a\n[\xff]", "k=a\n#c\n  #c\n\f\n", "k=a\n\v\n",
        "k=b\nk=a", "k=b\n[H]\nx=1\n[G]\nk=a",
        // What may follow a group's closing bracket: blanks and tabs, and the bytes that continue
        // a character, but no other white space.
        "k=a\n[H]\f", "k=a\n[H]\r\r", "k=a\n[H] \f", "k=a\n[H]\t \t", "k=a\n[H]\xa9",
        "k=a\n[H] \xa9\t", "k=a\n[H]\xc3\xa9"};
    for (const char *line : lines) {
        const QByteArray text = QByteArray("[G]\n") + line + '\n';
        EXPECT_EQ(ours(text), theDesktops(text))
            << QByteArray(line).toPercentEncoding().toStdString();
    }
    for (const QByteArray &text :
         {QByteArray("k=a\n[G]\nk=a\n"), QByteArray("# c\n[G]\nk=a"),
          QByteArray("\xef\xbb\xbf[G]\nk=a\n"), QByteArray("[H]\nEncoding=latin1\n[G]\nk=a\n"),
          QByteArray("[G]\r\nk=a\r\n"), QByteArray(""),
          // A last line without a line break keeps its "\r".
          QByteArray("[G]\nk=a\r"), QByteArray("[G]\r"), QByteArray("[G]\nk=true\r"),
          // A line is read up to its first NUL byte, but a group's name to the line's last
          // closing bracket.
          QByteArrayLiteral("[G]\nk=a\0b\n"), QByteArrayLiteral("[G]\nX\0=a\n"),
          QByteArrayLiteral("[G]\n\0garbage\nk=a\n"), QByteArrayLiteral("[G]\0x\nk=a\n"),
          QByteArrayLiteral("[G]\0]\nk=a\n"), QByteArrayLiteral("[G]\n[H]\0x]\n"),
          QByteArrayLiteral("[G\0]\nk=a\n"), QByteArrayLiteral("[G]\nEncoding=UTF-8\0\nk=a\n"),
          QByteArrayLiteral("[G]\nk=a;\0;b\n")}) {
        EXPECT_EQ(ours(text), theDesktops(text)) << text.toPercentEncoding().toStdString();
    }
}

TEST(ShellWords, SplitsAsTheDesktopsLibrarySplits) {
    for (const char *line : {"a b",       "  a\tb  ",   "a\\ b",
                             "'a b' c",   "\"a b\" c",  "a\"b\"c",
                             "'a'\\''b'", "\"a\\\"b\"", "\"a\\$b\\`c\\\\d\\e\"",
                             "a#b #c",    "#c",         "a\\\nb",
                             "\"a\nb\"",  "'a\\b'",     "a\\",
                             "'a",        "\"a",        "\"a\\\"",
                             "a\\;b",     "",           "   "}) {
        gchar **argv = nullptr;
        gint count = 0;
        std::optional<QByteArrayList> expected;
        if (g_shell_parse_argv(line, &count, &argv, nullptr)) {
            expected = QByteArrayList();
            for (gint i = 0; i < count; ++i)
                expected->append(argv[i]);
            g_strfreev(argv);
        }
        const std::optional<QByteArrayList> words = shellWords(line);
        // The desktop's library refuses a line without words, which names no program either.
        if (expected) {
            EXPECT_EQ(words, expected) << line;
        } else {
            EXPECT_TRUE(!words || words->isEmpty()) << line;
        }
    }
}

} // namespace
} // namespace platform
