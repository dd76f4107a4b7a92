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
/// CJK text; the catalogue by four, about 70% white space).
QList<JsonShape> indentedJsonShapes();

/// The named files, or the shapes when none is named.
QList<JsonShape> jsonDocuments(const QStringList &paths);

} // namespace bench
