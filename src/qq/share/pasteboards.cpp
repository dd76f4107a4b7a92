#include "qq/share/pasteboards.h"

#include "qq/core/api_log.h"
#include "qq/core/archiving.h"

#include <map>
#include <variant>

namespace qq {
namespace {

using platform::Pasteboard;

constexpr char kArrayClass[] = "QQDataArray";

QVariant null() {
    return QVariant::fromValue(nullptr);
}

QVariant archiveOrNull(const QVariant &object) {
    const Bytes bytes = platform::archive(object);
    return bytes ? *bytes : null();
}

std::optional<QVariant> unarchiveWith(const QByteArray &bytes, const QString &acceptedClass) {
    return platform::unarchive(bytes, acceptedClass.isEmpty() ? QStringList()
                                                              : QStringList{acceptedClass});
}

using AnyBoard = std::variant<QQObjectPasteboard, QQArrayPasteboard>;

std::map<QString, AnyBoard> &boards() {
    static auto *boards = new std::map<QString, AnyBoard>;
    return *boards;
}

template <typename Board>
const Board *boardNamed(const QString &name, const QString &acceptedClass) {
    if (name.isEmpty())
        return nullptr;
    return std::get_if<Board>(
        &boards().try_emplace(name, Board(name, acceptedClass)).first->second);
}

} // namespace

QQPasteboard::QQPasteboard(QString name, QString acceptedClass)
    : m_name(std::move(name)), m_acceptedClass(std::move(acceptedClass)) {}

void QQPasteboard::clear() const {
    removePasteboardType(ownBoard(), m_name);
    removePasteboardType(Pasteboard::general(), m_name);
}

QVariant QQPasteboard::read(const Pasteboard &board, const QString &acceptedClass) const {
    const Bytes bytes = board.data(m_name);
    return bytes ? unarchiveWith(*bytes, acceptedClass).value_or(QVariant()) : QVariant();
}

bool QQPasteboard::write(const Pasteboard &board, const QVariant &value) const {
    if (!value.isValid()) {
        removePasteboardType(board, m_name);
        return true;
    }
    const Bytes bytes = platform::archive(value);
    if (!bytes)
        return false;
    const auto written = board.setData(m_name, *bytes);
    if (!written)
        QQApiLog("write pasteboard(" + m_name + ") failed: " + written.error().description());
    return written.has_value();
}

QVariant QQObjectPasteboard::object() const {
    return read(ownBoard(), m_acceptedClass);
}

QVariant QQObjectPasteboard::objectFromGeneralPastboard() const {
    return read(Pasteboard::general(), m_acceptedClass);
}

bool QQObjectPasteboard::setObject(const QVariant &object) const {
    return write(ownBoard(), object);
}

bool QQObjectPasteboard::setObjectByGeneralPastboard(const QVariant &object) const {
    return write(Pasteboard::general(), object);
}

std::optional<QVariantList> QQArrayPasteboard::objectArray() const {
    auto elements = archives();
    if (!elements)
        return std::nullopt;
    for (QVariant &element : *elements)
        element = unarchiveWith(element.toByteArray(), m_acceptedClass).value_or(null());
    return elements;
}

bool QQArrayPasteboard::addObject(const QVariant &object) const {
    if (!object.isValid())
        return false;
    const auto elements = archives();
    if (!elements && hasContent(ownBoard().data(m_name)))
        QQApiLog("QQArrayPasteboard addobject exception unreadable " + m_name);
    return setArchives(elements.value_or(QVariantList()) << archiveOrNull(object));
}

bool QQArrayPasteboard::replaceObjectAtIndex(qsizetype index, const QVariant &object) const {
    QVariantList elements = archives().value_or(QVariantList());
    if (!object.isValid() || index < 0 || index >= elements.size())
        return false;
    elements[index] = archiveOrNull(object);
    return setArchives(elements);
}

bool QQArrayPasteboard::removeObjectAtIndex(qsizetype index) const {
    QVariantList elements = archives().value_or(QVariantList());
    if (index < 0 || index >= elements.size())
        return false;
    elements.removeAt(index);
    return setArchives(elements);
}

std::optional<QVariantList> QQArrayPasteboard::archives() const {
    const auto array = archivedObject(read(ownBoard(), kArrayClass), kArrayClass);
    return array ? platform::valueAs<QVariantList>(array->value("array")) : std::nullopt;
}

bool QQArrayPasteboard::setArchives(const QVariantList &archives) const {
    return write(ownBoard(), QVariant::fromValue(platform::ArchivedObject{
                                 .classes = {kArrayClass}, .fields = {{"array", archives}}}));
}

const QQObjectPasteboard *QQPasteboardMgr::getObjectPasteboardByName(const QString &name,
                                                                     const QString &acceptedClass) {
    return boardNamed<QQObjectPasteboard>(name, acceptedClass);
}

const QQArrayPasteboard *QQPasteboardMgr::getArrayPasteboardByName(const QString &name,
                                                                   const QString &acceptedClass) {
    return boardNamed<QQArrayPasteboard>(name, acceptedClass);
}

} // namespace qq
