#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

/// Keeps large data out of libplist while it writes a binary property list. It would hash such a
/// value byte by byte and copy it three times, which takes far longer than writing it to the disk.
class BulkData {
public:
    /// What libplist is to be given for `bytes`: small data as it is, and a token for large.
    QByteArray standIn(const QByteArray &bytes);

    /// The property list that libplist wrote, with the data in place of the tokens. It comes
    /// in chunks, so that the data need not be copied on its way to a file.
    QByteArrayList restore(QByteArray written) const;

    static QByteArray join(const QByteArrayList &chunks);

private:
    struct Entry {
        QByteArray token;
        QByteArray bytes;
    };

    QList<Entry> m_entries;
};

} // namespace platform
