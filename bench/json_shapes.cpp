#include "bench/json_shapes.h"

#include <QFile>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <iterator>
#include <random>

namespace bench {
namespace {

/// JSON text of a string, with the escapes that a service's writer puts in. Some writers escape
/// every slash, most none.
QString quoted(const QString &text, bool slashes = true) {
    QString result = "\"";
    for (const QChar character : text) {
        switch (character.unicode()) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '/':
            result += slashes ? "\\/" : "/";
            break;
        default:
            result += character;
        }
    }
    return result + '"';
}

QString shortest(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

/// How many writers print a double: with 17 significant digits, whatever its shortest text is.
/// A coordinate kept to six places then mostly prints as such as 116.39748199999999.
QString toSixPlacesIn17Digits(double value) {
    char text[32];
    const double stored = std::round(value * 1e6) / 1e6;
    const char *const end =
        std::to_chars(text, std::end(text), stored, std::chars_format::general, 17).ptr;
    return QString::fromLatin1(text, end - text);
}

/// `count` statuses, each with a text of `length` words and a user.
QByteArray timeline(std::mt19937_64 &chance, int count = 545, int length = 20) {
    const QStringList words = {"今天",  "网络",   "很干净", "广告", "拦截", "周末", "咖啡", "😀",
                               "Linux", "update", "北京",   "上海", "🎉",    "谢谢", "quick"};
    const auto sentence = [&](int count) {
        QStringList picked;
        for (int index = 0; index < count; ++index)
            picked.append(words[chance() % words.size()]);
        return picked.join(' ');
    };
    QStringList statuses;
    for (int index = 0; index < count; ++index) {
        const qint64 id = 4'000'000'000'000'000 + qint64(chance() % 1'000'000'000'000);
        const int user = int(chance() % 100'000);
        const QString member =
            QString(
                R"({"id":%1,"idstr":"%1","screen_name":%2,"name":%2,"province":"%3",)"
                R"("city":"%4","location":"北京 海淀区","description":%5,)"
                R"("url":"http:\/\/example.invalid\/u\/%1","profile_image_url":)"
                R"("http:\/\/example.invalid\/%1\/50\/0","gender":"%6","followers_count":%7,)"
                R"("friends_count":%8,"statuses_count":%9,"verified":%10,"allow_all_act_msg":false})")
                .arg(user)
                .arg(quoted("用户" + QString::number(user)))
                .arg(chance() % 90)
                .arg(chance() % 20)
                .arg(quoted(sentence(6)))
                .arg(chance() % 2 ? "m" : "f")
                .arg(chance() % 100'000)
                .arg(chance() % 2'000)
                .arg(chance() % 50'000)
                .arg(chance() % 5 == 0 ? "true" : "false");
        statuses.append(
            QString(R"({"created_at":"Tue Dec 29 0%1:1%2:3%3 +0800 2026","id":%4,"mid":"%4",)"
                    R"("idstr":"%4","text":%5,"source":"<a href=\"http:\/\/example.invalid\" )"
                    R"(rel=\"nofollow\">Quorbela<\/a>","favorited":false,"truncated":false,)"
                    R"("in_reply_to_status_id":"","in_reply_to_user_id":"","geo":null,)"
                    R"("pic_urls":[{"thumbnail_pic":"http:\/\/example.invalid\/t\/%4.jpg"}],)"
                    R"("user":%6,"reposts_count":%7,"comments_count":%8,"attitudes_count":%9,)"
                    R"("mlevel":0,"visible":{"type":0,"list_id":0}})")
                .arg(chance() % 10)
                .arg(chance() % 6)
                .arg(chance() % 10)
                .arg(id)
                .arg(quoted(sentence(length * 3 / 5) + "\n" + sentence(length * 2 / 5) +
                            " \"引用\" http://example.invalid/"))
                .arg(member)
                .arg(chance() % 1'000)
                .arg(chance() % 1'000)
                .arg(chance() % 10'000));
    }
    return (R"({"statuses":[)" + statuses.join(',') +
            R"(],"hasvisible":false,"previous_cursor":0,"next_cursor":0,"total_number":)" +
            QString::number(count) + "}")
        .toUtf8();
}

/// A timeline as a service writes it for people: `count` statuses with the same members in
/// each, Japanese text, 18-digit ids beside their texts, entities as arrays of small objects, a
/// user of some forty members, many nulls and booleans, and few escapes: line breaks and quotes,
/// no escaped slash and no `\u`.
QByteArray japaneseTimeline(std::mt19937_64 &chance, int count = 100) {
    const QStringList words = {
        "今日は",   "とても", "いい天気", "ですね",     "新しい",      "アプリ",       "を試して",
        "みました", "東京",   "大阪",     "週末",       "コーヒー",    "ネットワーク", "広告",
        "なし",     "快適",   "です",     "ありがとう", "。",          "、",           "！",
        "写真",     "散歩",   "駅前",     "ラーメン",   "美味しかった"};
    const auto sentence = [&](int count) {
        QString text;
        for (int index = 0; index < count; ++index)
            text += words[chance() % words.size()];
        return text;
    };
    const auto id = [&] {
        return 1'500'000'000'000'000'000 + qint64(chance() % 100'000'000'000'000'000);
    };
    const auto colour = [&] {
        return QString::number(chance() % 0x1000000, 16).rightJustified(6, '0').toUpper();
    };
    const auto boolean = [&](int percent) {
        return chance() % 100 < uint(percent) ? "true" : "false";
    };
    const QString date = "Tue Dec 29 %1:%2:%3 +0000 2026";
    const auto when = [&] {
        return '"' +
               date.arg(chance() % 24, 2, 10, QChar('0'))
                   .arg(chance() % 60, 2, 10, QChar('0'))
                   .arg(chance() % 60, 2, 10, QChar('0')) +
               '"';
    };
    const auto link = [&](const QString &path) {
        return QString(
                   R"({"url":"https://t.example.invalid/%1","expanded_url":"https://example.invalid/%2?utm_source=timeline&utm_medium=app&utm_campaign=winter&utm_content=%1&from=timeline","display_url":"example.invalid/%2","indices":[%3,%4]})")
            .arg(chance() % 1'000'000'000, 10, 36)
            .arg(path)
            .arg(chance() % 60)
            .arg(60 + chance() % 40);
    };
    // The digests that pictures are filed under.
    const auto digest = [&] {
        QString digits;
        for (int part = 0; part < 3; ++part)
            digits += QString::number(chance(), 16).rightJustified(16, '0');
        return digits;
    };
    const auto media = [&](qint64 status) {
        const qint64 picture = id();
        return QString(
                   R"({"id":%1,"id_str":"%1","indices":[%2,%3],)"
                   R"("media_url":"http://img.example.invalid/media/%4/%6.jpg",)"
                   R"("media_url_secure":"https://img.example.invalid/media/%4/%6.jpg",)"
                   R"("url":"https://t.example.invalid/%4","display_url":"pic.example.invalid/%4",)"
                   R"("expanded_url":"https://example.invalid/status/%5/photo/1?size=large&name=%4",)"
                   R"("type":"photo","alt_text":null})")
            .arg(picture)
            .arg(100 + chance() % 20)
            .arg(123 + chance() % 20)
            .arg(QString::number(chance() % 1'000'000'000'000, 36))
            .arg(status)
            .arg(digest());
    };
    QStringList statuses;
    for (int index = 0; index < count; ++index) {
        const qint64 statusId = id();
        const qint64 userId = id();
        const qint64 mentioned = id();
        const QString name = sentence(2);
        const QString handle = QString("user_%1").arg(chance() % 1'000'000);
        const QString text = sentence(30) + "\n" + sentence(18) + " \"" + sentence(3) + "\"\n\n" +
                             sentence(16) + "\n" + sentence(8) + "\n#" + words[chance() % 8] +
                             " https://t.example.invalid/" +
                             QString::number(chance() % 1'000'000'000, 36);
        const QString user =
            QString(
                R"({"id":%1,"id_str":"%1","name":%2,"handle":"%3","location":%4,"description":%5,)"
                R"("url":"https://t.example.invalid/%6","entities":{"url":{"urls":[%7]},"description":{"urls":[]}},)"
                R"("protected":%8,"followers":%9,"following":%10,"lists":%11,"created_at":%12,)"
                R"("likes":%13,"utc_offset":null,"time_zone":null,"geo_enabled":%14,"verified":%15,)"
                R"("statuses":%16,"language":null,"contributors":%17,"translator":false,)"
                R"("translation":false,"background_colour":"%18","background_image":"https://img.example.invalid/bg/%19/%28.png",)"
                R"("background_image_secure":"https://img.example.invalid/bg/%19/%28.png","background_tiled":%20,)"
                R"("avatar":"http://img.example.invalid/avatar/%1/%29_normal.jpg",)"
                R"("avatar_secure":"https://img.example.invalid/avatar/%1/%29_normal.jpg",)"
                R"("avatar_large":"https://img.example.invalid/avatar/%1/%29_400x400.jpg",)"
                R"("banner":"https://img.example.invalid/banner/%1/%30/1500x500",)"
                R"("link_colour":"%21","border_colour":"%22","sidebar_colour":"%23","text_colour":"%24",)"
                R"("background_used":%25,"extended_profile":%26,"default_profile":%27,)"
                R"("default_avatar":false,"followed":null,"request_sent":null,"notified":null,)"
                R"("translator_kind":"none","withheld_in":[]})")
                .arg(userId)
                .arg(quoted(name, false))
                .arg(handle)
                .arg(quoted(chance() % 3 ? words[8 + chance() % 2] + "都" : "", false))
                .arg(quoted(sentence(16) + "\n" + sentence(12) +
                                (chance() % 3 == 0 ? " \"" + sentence(2) + "\"" : ""),
                            false))
                .arg(QString::number(chance() % 1'000'000'000, 36))
                .arg(link("profile/" + handle))
                .arg(boolean(5))
                .arg(chance() % 200'000)
                .arg(chance() % 3'000)
                .arg(chance() % 200)
                .arg(when())
                .arg(chance() % 100'000)
                .arg(boolean(30))
                .arg(boolean(5))
                .arg(chance() % 80'000)
                .arg(boolean(1))
                .arg(colour())
                .arg(chance() % 20)
                .arg(boolean(50))
                .arg(colour())
                .arg(colour())
                .arg(colour())
                .arg(colour())
                .arg(boolean(90))
                .arg(boolean(70))
                .arg(boolean(40))
                .arg(digest())
                .arg(digest())
                .arg(digest());
        statuses.append(
            QString(
                R"({"created_at":%1,"id":%2,"id_str":"%2","text":%3,"truncated":false,)"
                R"("text_range":[0,%4],"entities":{"hashtags":[{"text":%5,"indices":[%6,%7]}],)"
                R"("symbols":[],"mentions":[{"handle":"%8","name":%9,"id":%10,"id_str":"%10",)"
                R"("indices":[%11,%12]}],"urls":[%13],"media":[%18]},"metadata":{"language":"ja","kind":"recent"},)"
                R"("source":"<a href=\"https://example.invalid/download/quorbela-for-linux\" rel=\"nofollow\">Quorbela for Linux</a>",)"
                R"("reply_to_status":null,"reply_to_status_str":null,"reply_to_user":null,)"
                R"("reply_to_user_str":null,"reply_to_handle":null,"user":%14,"geo":null,)"
                R"("coordinates":null,"place":null,"contributors":null,"quotes_status":false,)"
                R"("reposts":%15,"likes":%16,"liked":false,"reposted":false,)"
                R"("possibly_sensitive":%17,"language":"ja",)"
                R"("permalink":"https://example.invalid/%19/status/%2?lang=ja&ref_source=timeline&ref_page=home&cursor=%2"})")
                .arg(when())
                .arg(statusId)
                .arg(quoted(text, false))
                .arg(text.size())
                .arg(quoted(words[chance() % 8], false))
                .arg(chance() % 100)
                .arg(100 + chance() % 40)
                .arg(QString("user_%1").arg(chance() % 1'000'000))
                .arg(quoted(sentence(2), false))
                .arg(mentioned)
                .arg(chance() % 10)
                .arg(10 + chance() % 20)
                .arg(link("status/" + QString::number(statusId)))
                .arg(user)
                .arg(chance() % 5'000)
                .arg(chance() % 20'000)
                .arg(boolean(10))
                .arg(media(statusId))
                .arg(handle));
    }
    return (R"({"statuses":[)" + statuses.join(',') +
            R"(],"metadata":{"completed_in":0.052,"max_id":)" + QString::number(id()) +
            R"(,"next_results":"?max_id=1&q=%E3%83%86&count=100","count":)" +
            QString::number(count) + "}}")
        .toUtf8();
}

/// `count` categories of 82 items.
QByteArray catalogue(std::mt19937_64 &chance, int count = 40) {
    const QStringList colours = {"red", "blue", "black", "white", "green"};
    QStringList categories;
    for (int category = 0; category < count; ++category) {
        QStringList items;
        for (int item = 0; item < 82; ++item) {
            QStringList variants;
            for (int variant = 0; variant < 4; ++variant) {
                variants.append(QString(R"({"id":%1,"colour":"%2","size":%3,"price":%4,)"
                                        R"("stock":%5,"weight":%6})")
                                    .arg(chance() % 10'000'000)
                                    .arg(colours[chance() % colours.size()])
                                    .arg(30 + chance() % 20)
                                    .arg(100 + chance() % 100'000)
                                    .arg(chance() % 500)
                                    .arg(chance() % 5'000));
            }
            items.append(QString(R"({"sku":%1,"title":"Item %1","price":%2,"discount":%3,)"
                                 R"("dimensions":{"width":%4,"height":%5,"depth":%6},)"
                                 R"("rating":{"count":%7,"sum":%8},"tags":[%9,%10,%11],)"
                                 R"("variants":[%12],"available":true})")
                             .arg(category * 1000 + item)
                             .arg(100 + chance() % 100'000)
                             .arg(chance() % 50)
                             .arg(chance() % 1000)
                             .arg(chance() % 1000)
                             .arg(chance() % 1000)
                             .arg(chance() % 10'000)
                             .arg(chance() % 50'000)
                             .arg(chance() % 100)
                             .arg(chance() % 100)
                             .arg(chance() % 100)
                             .arg(variants.join(',')));
        }
        categories.append(QString(R"({"id":%1,"name":"Category %1","parent":{"id":%2,"depth":%3},)"
                                  R"("items":[%4]})")
                              .arg(category)
                              .arg(category / 8)
                              .arg(category % 3)
                              .arg(items.join(',')));
    }
    return (R"({"version":3,"categories":[)" + categories.join(',') + "]}").toUtf8();
}

QByteArray coordinates(std::mt19937_64 &chance, QString (*written)(double)) {
    std::uniform_real_distribution<double> longitude(73, 135);
    std::uniform_real_distribution<double> latitude(18, 53);
    std::uniform_real_distribution<double> step(-0.001, 0.001);
    QStringList features;
    for (int feature = 0; feature < 200; ++feature) {
        double x = longitude(chance);
        double y = latitude(chance);
        QStringList points;
        for (int point = 0; point < 280; ++point) {
            x += step(chance);
            y += step(chance);
            points.append('[' + written(x) + ',' + written(y) + ']');
        }
        features.append(
            QString(R"({"type":"Feature","id":%1,"properties":{"name":"Road %1","length":%2},)"
                    R"("geometry":{"type":"LineString","coordinates":[%3]}})")
                .arg(feature)
                .arg(written(step(chance) * 1e7))
                .arg(points.join(',')));
    }
    return (R"({"type":"FeatureCollection","features":[)" + features.join(',') + "]}").toUtf8();
}

/// The same document as a writer lays it out for people. An empty object or array stays as it is.
QByteArray indented(const QByteArray &dense, int width) {
    QByteArray result;
    int depth = 0;
    const auto newLine = [&] { result += '\n' + QByteArray(depth * width, ' '); };
    for (qsizetype index = 0; index < dense.size(); ++index) {
        const char byte = dense[index];
        switch (byte) {
        case '"': {
            qsizetype end = index + 1;
            for (; dense[end] != '"'; ++end)
                end += dense[end] == '\\';
            result += dense.mid(index, end + 1 - index);
            index = end;
            break;
        }
        case '{':
        case '[':
            result += byte;
            if (dense[index + 1] == '}' || dense[index + 1] == ']') {
                result += dense[++index];
            } else {
                ++depth;
                newLine();
            }
            break;
        case '}':
        case ']':
            --depth;
            newLine();
            result += byte;
            break;
        case ',':
            result += byte;
            newLine();
            break;
        case ':':
            result += ": ";
            break;
        default:
            result += byte;
        }
    }
    return result + '\n';
}

} // namespace

QList<JsonShape> indentedJsonShapes() {
    std::mt19937_64 chance(31);
    return {{"timeline, indented", indented(timeline(chance, 380, 44), 2)},
            {kServiceTimeline, indented(japaneseTimeline(chance), 2)},
            {"catalogue, indented", indented(catalogue(chance, 11), 4)}};
}

QList<JsonShape> jsonShapes() {
    std::mt19937_64 chance(29);
    return {{"timeline", timeline(chance)},
            {"catalogue", catalogue(chance)},
            {"coordinates", coordinates(chance, shortest)},
            {"coordinates of 17 digits", coordinates(chance, toSixPlacesIn17Digits)}};
}

QList<JsonShape> jsonDocuments(const QStringList &paths) {
    if (paths.isEmpty())
        return jsonShapes();
    QList<JsonShape> documents;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("%s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        documents.append({path, file.readAll()});
    }
    return documents;
}

} // namespace bench
