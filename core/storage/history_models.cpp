#include "history_models.h"

#include "core/diagnostics/failure.h"
#include "history_store.h"

#include <QSet>

#include <exception>
#include <utility>

namespace orvelle {

HistoryListModel::HistoryListModel(HistoryStore& store, QList<QByteArray> roles, QString stream, QObject* parent)
    : QAbstractListModel(parent), store_(store), roles_(std::move(roles)), stream_(std::move(stream))
{
    connect(&store_, &HistoryStore::listsFailed, this, &HistoryListModel::setError);
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_.at(index.row());
    if (role == IdRole)
        return row.id;
    if (role == Qt::DisplayRole)
        role = IdRole + 1;
    const qsizetype at = role - IdRole - 1;
    return at >= 0 && at < row.values.size() ? row.values.at(at) : QVariant();
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    QHash<int, QByteArray> names{{IdRole, QByteArrayLiteral("id")}};
    for (int i = 0; i < roles_.size(); ++i) names.insert(IdRole + 1 + i, roles_.at(i));
    return names;
}

qint64 HistoryListModel::idAt(int row) const
{
    return rows_.at(row).id;
}

int HistoryListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < rows_.size(); ++row) {
        if (rows_.at(row).id == id)
            return row;
    }
    return -1;
}

void HistoryListModel::readFirst(const std::function<QList<Row>()>& read)
{
    try {
        setRows(read());
    } catch (...) {
        // The store reads the list again after the next commit, which brings it back.
        const std::exception_ptr error = std::current_exception();
        setError(failure::describe(error));
        failure::note(failure::Operation::stream(stream_), error);
    }
}

void HistoryListModel::setRows(const QList<Row>& next)
{
    QSet<qint64> nextIds;
    for (const Row& row : next) nextIds.insert(row.id);

    // Rows whose records are gone, a run at a time from the bottom, so the rows above keep their
    // numbers while the runs below go.
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0;) {
        if (nextIds.contains(rows_.at(row).id)) {
            --row;
            continue;
        }
        const int last = row;
        while (row >= 0 && !nextIds.contains(rows_.at(row).id)) --row;
        beginRemoveRows({}, row + 1, last);
        rows_.remove(row + 1, last - row);
        endRemoveRows();
    }

    // Every row left is still listed: from the top down, each place gets its record by keeping,
    // moving up or inserting it. A record saved again moves to the top and keeps its row.
    for (int row = 0; row < next.size();) {
        const Row& wanted = next.at(row);
        if (row < rows_.size() && rows_.at(row).id == wanted.id) {
            updateRow(row, wanted);
            ++row;
            continue;
        }
        const int from = rowOf(wanted.id);
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, row);
            rows_.move(from, row);
            endMoveRows();
            updateRow(row, wanted);
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < next.size() && rowOf(next.at(end).id) < 0) ++end;
        beginInsertRows({}, row, end - 1);
        for (int at = row; at < end; ++at) rows_.insert(at, next.at(at));
        endInsertRows();
        row = end;
    }

    const bool statusChange = !hasList_ || error_;
    hasList_ = true;
    error_.reset();
    if (statusChange)
        emit statusChanged();
}

void HistoryListModel::updateRow(int row, const Row& next)
{
    Row& kept = rows_[row];
    QList<int> changed;
    for (int at = 0; at < next.values.size(); ++at) {
        if (at >= kept.values.size() || kept.values.at(at) != next.values.at(at))
            changed.append(IdRole + 1 + at);
    }
    if (changed.isEmpty())
        return;
    kept = next;
    if (changed.contains(IdRole + 1))
        changed.append(Qt::DisplayRole);
    emit dataChanged(index(row), index(row), changed);
}

void HistoryListModel::setError(const QString& message)
{
    if (error_ == message)
        return;
    error_ = message;
    emit statusChanged();
}

// ---------------------------------------------------------------------------------------------

LinkHistoryModel::LinkHistoryModel(HistoryStore& store, QString stream, QObject* parent)
    : HistoryListModel(store,
                       {QByteArrayLiteral("localPath"), QByteArrayLiteral("link"), QByteArrayLiteral("inParent")},
                       std::move(stream), parent)
{
}

CreatedLinksModel::CreatedLinksModel(HistoryStore& store, QObject* parent)
    : LinkHistoryModel(store, QStringLiteral("getCreatedLinksStreamed"), parent)
{
    follow(&HistoryStore::createdLinksChanged, &HistoryStore::createdLinks, [](const CreatedLink& link) {
        return Row{link.id, {value(link.srcPath), value(link.createdLink), value(link.inParent)}};
    });
}

OpenedLinksModel::OpenedLinksModel(HistoryStore& store, QObject* parent)
    : LinkHistoryModel(store, QStringLiteral("getOpenedLinksStreamed"), parent)
{
    follow(&HistoryStore::openedLinksChanged, &HistoryStore::openedLinks, [](const OpenedLink& link) {
        return Row{link.id, {value(link.dstPath), value(link.clickedLink), value(link.inParent)}};
    });
}

RelinkedPathsModel::RelinkedPathsModel(HistoryStore& store, QObject* parent)
    : HistoryListModel(store, {QByteArrayLiteral("src"), QByteArrayLiteral("dst")},
                       QStringLiteral("getRelinkedPathsStreamed"), parent)
{
    follow(&HistoryStore::relinkedPathsChanged, &HistoryStore::relinkedPaths, [](const RelinkedPath& path) {
        return Row{path.id, {value(path.src), value(path.dst)}};
    });
}

OpenWithFileExtensionsModel::OpenWithFileExtensionsModel(HistoryStore& store, QObject* parent)
    : HistoryListModel(store, {QByteArrayLiteral("fileExtension")}, QStringLiteral("getOpenWithFileExtensionsStreamed"),
                       parent)
{
    follow(&HistoryStore::openWithFileExtensionsChanged, &HistoryStore::openWithFileExtensions,
           [](const OpenWithFileExtension& extension) {
               return Row{extension.id, {value(extension.fileExtension)}};
           });
}

}  // namespace orvelle
