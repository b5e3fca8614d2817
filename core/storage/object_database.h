#pragma once

#include "core/models/data_models.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QSqlDriver;
class QSqlQuery;
class QSqlError;

namespace orvelle {

// A database failure; the text carries SQLite's own message.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The entity records on SQLite: one table per entity, one column per property, named as in the
// schema. The schema itself is kept in the file (tables ModelEntity, ModelProperty, ModelInfo)
// and checked on every open. Every value reaches SQLite as a bound parameter.
class ObjectDatabase {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr auto kFileName = "orvelle.db";
    // The write-ahead log is kept between runs up to this size; a close that finds it larger
    // empties it.
    static constexpr qint64 kKeptLogBytes = 128 * 1024;

    // Opens (creating when needed) the database file in `folder`. A file that SQLite reports as
    // corrupt is moved aside under a dated name in the same folder and a fresh one is started.
    // Throws StorageError when the folder cannot be used or the file belongs to an unknown model.
    static std::unique_ptr<ObjectDatabase> open(const QString& folder, const Schema& model = schema());

    ~ObjectDatabase();
    ObjectDatabase(const ObjectDatabase&) = delete;
    ObjectDatabase& operator=(const ObjectDatabase&) = delete;

    QString filePath() const { return filePath_; }
    const Schema& model() const { return model_; }

    // Called after every write that may have committed (outside a transaction: at once;
    // inside one: after the outermost commit).
    void setCommitListener(std::function<void()> listener) { commitListener_ = std::move(listener); }

    // Runs `work` inside one write transaction; nested calls join the outer one. The write lock
    // is taken up front so that a read-then-write cannot interleave with another process.
    template <class Work>
    auto write(Work&& work) -> decltype(work())
    {
        beginWrite();
        if constexpr (std::is_void_v<decltype(work())>) {
            try {
                work();
            } catch (...) {
                endWrite(false);
                throw;
            }
            endWrite(true);
        } else {
            std::optional<decltype(work())> result;
            try {
                result.emplace(work());
            } catch (...) {
                endWrite(false);
                throw;
            }
            endWrite(true);
            return std::move(*result);
        }
    }

    // A statement the connection keeps prepared, in use while this lives; it is reset when this
    // goes, so that no read stays open and holds on to an old state of the file.
    class Statement {
    public:
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&&) = delete;
        ~Statement();

        bool next();
        QVariant value(int index) const;
        bool isNull(int index) const;
        QVariant lastInsertId() const;
        int numRowsAffected() const;
        // Done with the rows before the statement goes.
        void finish();

    private:
        friend class ObjectDatabase;
        Statement(ObjectDatabase* owner, QSqlQuery* query, std::unique_ptr<QSqlQuery> oneOff);

        ObjectDatabase* owner_;
        QSqlQuery* query_;
        std::unique_ptr<QSqlQuery> oneOff_;  // when the kept one is still in use
    };

    // Prepares (once per text and connection), binds in order and executes; throws
    // StorageError with SQLite's message.
    Statement run(const QString& sql, const QVariantList& values = {});
    // As run(), for statements that change data: tells the commit listener.
    Statement change(const QString& sql, const QVariantList& values = {});

    // Changes whenever another connection (in this or another process) commits.
    qint64 dataVersion();
    // Per entity id: a counter the tables' triggers raise on every insert, update and delete.
    QHash<int, qint64> changeCounters();

    // Both of the above as the file was opened, read on the thread that opened it.
    struct ChangeState {
        qint64 dataVersion = 0;
        QHash<int, qint64> counters;
    };
    const ChangeState& stateAtOpen() const { return stateAtOpen_; }

private:
    ObjectDatabase(QString connectionName, QString filePath, const Schema& model);
    friend class DatabaseOpening;
    // The file as it is, nothing repaired: CorruptDatabase for a damaged one. Without a driver,
    // Qt's plug-in factory loads SQLite's.
    static std::unique_ptr<ObjectDatabase> openAsItIs(const QString& folder, const Schema& model,
                                                      std::unique_ptr<QSqlDriver> driver = nullptr);
    // Takes the driver; without one, Qt's plug-in factory loads SQLite's.
    void connect(QSqlDriver* driver = nullptr);
    void prepareSchema();
    void createSchema();
    void checkStoredModel();
    void beginWrite();
    void endWrite(bool commit);
    void noteWrite();

    QString connectionName_;
    QString filePath_;
    const Schema& model_;
    QSqlDatabase db_;
    // Preparing a statement costs more than running most of ours: each text is prepared once.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements_;
    std::unordered_set<const QSqlQuery*> inUse_;
    int writeDepth_ = 0;
    bool wroteInTransaction_ = false;
    std::function<void()> commitListener_;
    ChangeState stateAtOpen_;
};

// Opens the database in a folder on a thread of its own, for the thread that starts it to take:
// the host's start-up opens it while the application object is being built. SQLite's driver is
// loaded from its file directly, because Qt's plug-in search must not run while that object is
// under construction. Nothing is repaired or logged on that thread: a file that does not open as
// it is gives nothing to take, and the regular open() reports and repairs it.
class DatabaseOpening {
public:
    explicit DatabaseOpening(QString folder, const Schema& model = schema());
    // Waits for the thread; a database nobody took is closed.
    ~DatabaseOpening();
    DatabaseOpening(const DatabaseOpening&) = delete;
    DatabaseOpening& operator=(const DatabaseOpening&) = delete;

    const QString& folder() const { return folder_; }
    // The thread hands over what it opened once the application object exists (handing an
    // object to another thread goes through the application object); the owner calls this
    // when it does.
    void release();
    // Waits for the thread; the open database, or nothing when it could not be opened there.
    // It belongs to the thread that started the opening.
    std::unique_ptr<ObjectDatabase> take();

private:
    void awaitHandOver();

    QString folder_;
    std::mutex mutex_;
    std::condition_variable handOver_;
    bool released_ = false;
    bool handedOver_ = false;
    std::unique_ptr<ObjectDatabase> database_;  // written by the thread until it has handed over
    std::thread thread_;
};

// A condition on one string property.
struct QueryCondition {
    enum class Op { Equal, NotEqual };
    int propertyId;
    Op op;
    QString value;
};

struct QueryOrder {
    int propertyId;
    bool descending = false;
};

// The untyped half of a box: records in, records out.
class BoxBase {
public:
    BoxBase(ObjectDatabase& database, const SchemaEntity& entity) : database_(database), entity_(entity) {}

    qint64 putRecord(Record record);
    std::optional<Record> getRecord(qint64 id) const;
    std::vector<Record> findRecords(const std::optional<QueryCondition>& condition,
                                    const std::vector<QueryOrder>& order, std::optional<int> limit) const;
    bool remove(qint64 id);
    qint64 count() const;

    ObjectDatabase& database() const { return database_; }

private:
    QString column(int propertyId) const;

    ObjectDatabase& database_;
    const SchemaEntity& entity_;
};

template <class Entity>
class Box;

// A query on one box: at most one condition, orders applied in turn. Stored order (by id) breaks
// ties, so every result is deterministic.
template <class Entity>
class Query {
public:
    explicit Query(const Box<Entity>& box) : box_(box) {}

    Query& equals(QueryProperty<Entity, QString> property, const QString& value)
    {
        condition_ = QueryCondition{property.propertyId, QueryCondition::Op::Equal, value};
        return *this;
    }
    // Records whose value is null also match.
    Query& notEquals(QueryProperty<Entity, QString> property, const QString& value)
    {
        condition_ = QueryCondition{property.propertyId, QueryCondition::Op::NotEqual, value};
        return *this;
    }
    template <class Value>
    Query& order(QueryProperty<Entity, Value> property, bool descending = false)
    {
        order_.push_back({property.propertyId, descending});
        return *this;
    }

    QList<Entity> find() const { return box_.fromRecords(box_.findRecords(condition_, order_, std::nullopt)); }
    std::optional<Entity> findFirst() const
    {
        auto records = box_.findRecords(condition_, order_, 1);
        if (records.empty())
            return std::nullopt;
        return EntityDefinition<Entity>::readRecord(records.front());
    }

private:
    const Box<Entity>& box_;
    std::optional<QueryCondition> condition_;
    std::vector<QueryOrder> order_;
};

// The typed collection of one entity class.
template <class Entity>
class Box : public BoxBase {
    using Definition = EntityDefinition<Entity>;

public:
    explicit Box(ObjectDatabase& database) : BoxBase(database, Definition::entity()) {}

    // Inserts an object with id 0 (and leaves the new id in it) or replaces the record with its id.
    qint64 put(Entity& object)
    {
        Record record;
        Definition::writeRecord(object, record);
        const qint64 id = putRecord(std::move(record));
        Definition::setId(object, id);
        return id;
    }

    // All in one transaction; the ids in the order of the objects.
    std::vector<qint64> putMany(QList<Entity>& objects)
    {
        return database().write([&] {
            std::vector<qint64> ids;
            ids.reserve(objects.size());
            for (auto& object : objects) ids.push_back(put(object));
            return ids;
        });
    }

    std::optional<Entity> get(qint64 id) const
    {
        auto record = getRecord(id);
        if (!record)
            return std::nullopt;
        return Definition::readRecord(*record);
    }

    // In stored order.
    QList<Entity> getAll() const { return fromRecords(findRecords(std::nullopt, {}, std::nullopt)); }

    Query<Entity> query() const { return Query<Entity>(*this); }

private:
    friend class Query<Entity>;

    static QList<Entity> fromRecords(const std::vector<Record>& records)
    {
        QList<Entity> objects;
        objects.reserve(static_cast<qsizetype>(records.size()));
        for (const auto& record : records) objects.push_back(Definition::readRecord(record));
        return objects;
    }
};

}  // namespace orvelle
