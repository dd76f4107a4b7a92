#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// Documents shaped like the replies that services really send, made the same way at every run.
namespace bench {

struct JsonShape {
    QString name;
    QByteArray text;
};

/// A timeline of many small objects with many keys, short texts and Unicode (about 0.6 MB); a
/// catalogue of nested objects with repeated keys and many integers (1.7 MB); and coordinates, long
/// arrays of numbers with 16 or 17 significant digits (2.2 MB); and coordinates as many
/// writers print them, always with 17 digits, most of which are not the shortest (2 MB).
QList<JsonShape> jsonShapes();

/// The timeline and the catalogue as services also send them, laid out for people: one member or
/// element to a line, indented by level (the timeline by two spaces, with about 15% of its bytes in
/// CJK text; the catalogue by four, about 70% white space). And a timeline with the properties of
/// a public service's reply (0.63 MB): 100 statuses with the same members, each with a user of
/// some forty, entities as arrays of small objects, 18-digit ids beside their texts, many nulls and
/// booleans, Japanese text for 15% of the bytes, two spaces a level for 27% of them, and about
/// 1,250 escapes, line breaks and quotes only.
QList<JsonShape> indentedJsonShapes();

/// The name of that last timeline.
inline const QString kServiceTimeline = QStringLiteral("timeline as services write it");

/// The named files, or the shapes when none is named.
QList<JsonShape> jsonDocuments(const QStringList &paths);

} // namespace bench
