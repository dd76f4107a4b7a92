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

QQDataArray::QQDataArray(const QVariantList &objects) {
    for (const QVariant &object : objects)
        addObject(object);
}

QVariantList QQDataArray::objectArray(const QString &acceptedClass) const {
    QVariantList objects;
    for (const QVariant &element : m_archives)
        objects << unarchiveWith(element.toByteArray(), acceptedClass).value_or(null());
    return objects;
}

void QQDataArray::addObject(const QVariant &object) {
    m_archives << archiveOrNull(object);
}

bool QQDataArray::replaceObjectAtIndex(qsizetype index, const QVariant &object) {
    if (index < 0 || index >= m_archives.size())
        return false;
    m_archives[index] = archiveOrNull(object);
    return true;
}

bool QQDataArray::removeObjectAtIndex(qsizetype index) {
    if (index < 0 || index >= m_archives.size())
        return false;
    m_archives.removeAt(index);
    return true;
}

QVariant QQDataArray::archived() const {
    return QVariant::fromValue(
        platform::ArchivedObject{.classes = {kArrayClass}, .fields = {{"array", m_archives}}});
}

std::optional<QQDataArray> QQDataArray::fromArchived(const QVariant &value) {
    const auto array = archivedObject(value, kArrayClass);
    const auto archives =
        array ? platform::valueAs<QVariantList>(array->value("array")) : std::nullopt;
    if (!archives)
        return std::nullopt;
    QQDataArray result;
    result.m_archives = *archives;
    return result;
}

std::optional<QVariantList> QQArrayPasteboard::objectArray() const {
    const auto array = storedArray();
    return array ? std::optional(array->objectArray(m_acceptedClass)) : std::nullopt;
}

bool QQArrayPasteboard::addObject(const QVariant &object) const {
    if (!object.isValid())
        return false;
    const auto array = storedArray();
    if (!array && hasContent(ownBoard().data(m_name)))
        QQApiLog("QQArrayPasteboard addobject exception unreadable " + m_name);
    QQDataArray changed = array.value_or(QQDataArray());
    changed.addObject(object);
    return store(changed);
}

bool QQArrayPasteboard::replaceObjectAtIndex(qsizetype index, const QVariant &object) const {
    QQDataArray array = storedArray().value_or(QQDataArray());
    return object.isValid() && array.replaceObjectAtIndex(index, object) && store(array);
}

bool QQArrayPasteboard::removeObjectAtIndex(qsizetype index) const {
    QQDataArray array = storedArray().value_or(QQDataArray());
    return array.removeObjectAtIndex(index) && store(array);
}

std::optional<QQDataArray> QQArrayPasteboard::storedArray() const {
    return QQDataArray::fromArchived(read(ownBoard(), kArrayClass));
}

bool QQArrayPasteboard::store(const QQDataArray &array) const {
    return write(ownBoard(), array.archived());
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
