#pragma once

#include "core/models/data_models.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace orvelle {

class HistoryStore;

// One of the history store's lists as a Qt model: the rows in the store's order, one per record,
// with a role for each value a row shows. The store's change signal brings the whole list again
// after every commit; the model tells its views only which rows came, went, moved or now show
// something else, so a row that did not change stays as the user left it.
//
// A list that cannot be read sets error() until the next one that can; the rows read before stay
// meanwhile. A failure of the very first read also goes to error reporting, under the name of the
// model's change stream.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The record's id; every model has it.
    static constexpr int IdRole = Qt::UserRole;

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole reads as the model's first role after IdRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    qint64 idAt(int row) const;
    // The row of the record with this id, or -1.
    int rowOf(qint64 id) const;

    // Whether a list has been read since the model was made: until then no row says the list is
    // empty.
    bool hasList() const { return hasList_; }
    // SQLite's message for the last read that failed, cleared by the next one that works.
    const std::optional<QString>& error() const { return error_; }

signals:
    // hasList() or error() changed; the rows' own changes come through the model's signals.
    void statusChanged();

protected:
    // A record as the model keeps it: its id and, in role order after IdRole, what it shows. An
    // absent value is an invalid QVariant, so that it differs from an empty text.
    struct Row {
        qint64 id = 0;
        QVariantList values;
    };

    // `roles` names the roles after IdRole, in order; `stream` is the name support knows the
    // list's change stream by.
    HistoryListModel(HistoryStore& store, QList<QByteArray> roles, QString stream, QObject* parent);

    // Takes the list now (read may throw StorageError), then each list the store delivers.
    template <class Entity, class Convert>
    void follow(void (HistoryStore::*changed)(const QList<Entity>&), QList<Entity> (HistoryStore::*read)(),
                Convert toRow)
    {
        const auto rows = [toRow](const QList<Entity>& list) {
            QList<Row> converted;
            converted.reserve(list.size());
            for (const Entity& entity : list) converted.append(toRow(entity));
            return converted;
        };
        connect(&store_, changed, this, [this, rows](const QList<Entity>& list) { setRows(rows(list)); });
        HistoryStore& store = store_;
        readFirst([&store, read, rows] { return rows((store.*read)()); });
    }

    static QVariant value(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }
    static QVariant value(const std::optional<bool>& flag) { return flag ? QVariant(*flag) : QVariant(); }

    HistoryStore& store_;

private:
    void readFirst(const std::function<QList<Row>()>& read);
    // Brings the rows to the new list with as few row changes as the views need to follow.
    void setRows(const QList<Row>& next);
    void updateRow(int row, const Row& next);
    void setError(const QString& message);

    QList<QByteArray> roles_;
    QString stream_;
    QList<Row> rows_;
    bool hasList_ = false;
    std::optional<QString> error_;
};

// The created and the opened links share their roles: one screen shows either.
class LinkHistoryModel : public HistoryListModel {
    Q_OBJECT

public:
    enum Role {
        // The local path: the one a link was made from, or the one an opened link led to.
        LocalPathRole = IdRole + 1,
        // The link in its web form.
        LinkRole,
        // Whether the link stands for the folder around the file; absent in some old records.
        InParentRole,
    };

protected:
    LinkHistoryModel(HistoryStore& store, QString stream, QObject* parent);
};

// The links made on this machine, newest first.
class CreatedLinksModel : public LinkHistoryModel {
    Q_OBJECT

public:
    explicit CreatedLinksModel(HistoryStore& store, QObject* parent = nullptr);
};

// The links opened on this machine, newest first.
class OpenedLinksModel : public LinkHistoryModel {
    Q_OBJECT

public:
    explicit OpenedLinksModel(HistoryStore& store, QObject* parent = nullptr);
};

// The folders chosen for paths that links name but this machine lacks, by source descending.
class RelinkedPathsModel : public HistoryListModel {
    Q_OBJECT

public:
    enum Role {
        SourceRole = IdRole + 1,  // the folder path the links carry
        TargetRole,               // this machine's folder that stands for it
    };

    explicit RelinkedPathsModel(HistoryStore& store, QObject* parent = nullptr);
};

// The file extensions that are never opened directly, in their text's order.
class OpenWithFileExtensionsModel : public HistoryListModel {
    Q_OBJECT

public:
    enum Role {
        FileExtensionRole = IdRole + 1,  // with its leading dot
    };

    explicit OpenWithFileExtensionsModel(HistoryStore& store, QObject* parent = nullptr);
};

}  // namespace orvelle
