#include "object_database.h"

#include "diagnostics/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlDriverPlugin>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

#include <dlfcn.h>
#include <sqlite3.h>

namespace orvelle {
namespace {

// How long a statement waits for another process's lock before it fails with "database is locked".
constexpr int kBusyTimeoutMs = 5000;

// SQLite's primary result codes that mean the file itself is damaged, not merely unusable.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

class CorruptDatabase : public StorageError {
public:
    using StorageError::StorageError;
};

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("orvelle-history-%1").arg(++counter);
}

QString quoted(const char* name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

QString sqlType(PropertyType type)
{
    return type == PropertyType::String ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
}

[[noreturn]] void fail(const QSqlError& error, const QString& sql)
{
    const QString text = QStringLiteral("%1 (%2; code %3; in: %4)")
                             .arg(error.databaseText(), error.driverText(), error.nativeErrorCode(), sql);
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    if (primary == kSqliteCorrupt || primary == kSqliteNotADatabase)
        throw CorruptDatabase(text.toStdString());
    throw StorageError(text.toStdString());
}

// The value as SQLite should store it for the property's type.
QVariant bindable(const Record& record, const SchemaProperty& property)
{
    const auto it = record.constFind(property.id);
    if (it == record.cend())
        return QVariant();
    switch (property.type) {
        case PropertyType::Bool:
            return QVariant(it->toBool() ? 1 : 0);
        case PropertyType::Long:
        case PropertyType::Date:
            return QVariant(it->toLongLong());
        case PropertyType::String:
            return *it;
    }
    return *it;
}

// Renames the damaged file and its journal files to a dated name beside it; the journal files
// belong to the old file and must never be replayed into the fresh one.
QString moveAside(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = folder.filePath(QStringLiteral("orvelle-corrupt-%1.db").arg(stamp));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder.filePath(QStringLiteral("orvelle-corrupt-%1-%2.db").arg(stamp).arg(n));
    if (!QFile::rename(path, target))
        throw StorageError(("cannot move the corrupt database " + path + " aside to " + target).toStdString());
    for (const auto* suffix : {"-wal", "-shm"}) {
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal) && !QFile::rename(journal, target + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    return target;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

ObjectDatabase::ObjectDatabase(QString connectionName, QString filePath, const Schema& model)
    : connectionName_(std::move(connectionName)), filePath_(std::move(filePath)), model_(model)
{
}

ObjectDatabase::~ObjectDatabase()
{
    statements_.clear();
    // A kept log's frames stay valid after they are copied into the file: every start reads all
    // of them back before its first statement, and each run's writes add to them. Past its bound,
    // this close (when it is the last) empties the log once it is copied.
    if (db_.isValid() && QFileInfo(filePath_ + QLatin1String("-wal")).size() > kKeptLogBytes) {
        QSqlQuery limit(db_);
        limit.exec(QStringLiteral("PRAGMA journal_size_limit = 0"));
    }
    if (db_.isValid())
        db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<ObjectDatabase> ObjectDatabase::open(const QString& folder, const Schema& model)
{
    try {
        return openAsItIs(folder, model);
    } catch (const CorruptDatabase& corrupt) {
        // Keep the user's data for a later rescue, but never keep them out of the application.
        const QString path = QDir(folder).filePath(QLatin1String(kFileName));
        const QString aside = moveAside(path);
        logError(QStringLiteral("Database file %1 is corrupt (%2); moved it to %3 and started a fresh database")
                     .arg(path, QString::fromStdString(corrupt.what()), aside));
    }
    return openAsItIs(folder, model);
}

std::unique_ptr<ObjectDatabase> ObjectDatabase::openAsItIs(const QString& folder, const Schema& model,
                                                           std::unique_ptr<QSqlDriver> driver)
{
    if (!QDir().mkpath(folder))
        throw StorageError(("cannot create the database folder " + folder).toStdString());
    std::unique_ptr<ObjectDatabase> database(
        new ObjectDatabase(nextConnectionName(), QDir(folder).filePath(QLatin1String(kFileName)), model));
    database->connect(driver.release());
    database->prepareSchema();
    database->stateAtOpen_ = {database->dataVersion(), database->changeCounters()};
    return database;
}

namespace {

// SQLite's driver plug-in from the file this Qt was built with, without Qt's plug-in loader:
// its first use sets up state that is not safe while the application object is being built on
// another thread. The library stays loaded, as Qt's loader keeps its plug-ins; a later load by
// Qt's own factory finds it and its one plug-in object.
QSqlDriverPlugin* loadSqlitePlugin()
{
#if defined(ORVELLE_SQLITE_DRIVER_PLUGIN)
    void* library = ::dlopen(ORVELLE_SQLITE_DRIVER_PLUGIN, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        return nullptr;
    using Instance = QObject* (*)();
    const auto instance = reinterpret_cast<Instance>(::dlsym(library, "qt_plugin_instance"));
    return instance ? qobject_cast<QSqlDriverPlugin*>(instance()) : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace

DatabaseOpening::DatabaseOpening(QString folder, const Schema& model) : folder_(std::move(folder))
{
    // Qt takes the first thread that asks for its thread object as its main thread; this one
    // asks before the opening thread can.
    QThread* owner = QThread::currentThread();
    thread_ = std::thread([this, owner, &model] {
        QSqlDriverPlugin* plugin = loadSqlitePlugin();
        std::unique_ptr<QSqlDriver> driver(plugin ? plugin->create(QStringLiteral("QSQLITE")) : nullptr);
        std::unique_ptr<ObjectDatabase> database;
        if (driver) {
            try {
                database = ObjectDatabase::openAsItIs(folder_, model, std::move(driver));
            } catch (const std::exception&) {
                // Left to the regular open, which reports and repairs.
            }
        }

        // Objects change threads from their own thread, and doing so tells the application
        // object, which may still be under construction now: this waits for the hand-over.
        std::unique_lock lock(mutex_);
        handOver_.wait(lock, [this] { return released_; });
        if (database)
            database->db_.driver()->moveToThread(owner);
        if (plugin && !plugin->parent() && plugin->thread() == QThread::currentThread())
            plugin->moveToThread(owner);
        database_ = std::move(database);
        handedOver_ = true;
        lock.unlock();
        handOver_.notify_all();
    });
}

DatabaseOpening::~DatabaseOpening()
{
    release();
    if (thread_.joinable())
        thread_.join();
}

void DatabaseOpening::release()
{
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    handOver_.notify_all();
}

void DatabaseOpening::awaitHandOver()
{
    if (!thread_.joinable())
        return;
    release();
    std::unique_lock lock(mutex_);
    handOver_.wait(lock, [this] { return handedOver_; });
}

std::unique_ptr<ObjectDatabase> DatabaseOpening::take()
{
    // The thread's own end is not waited for here: the destructor joins it.
    awaitHandOver();
    return std::move(database_);
}

void ObjectDatabase::connect(QSqlDriver* driver)
{
    // Set before SQLite's first use in the process (later it has no effect): no page cache block
    // laid out up front for every connection. The block is touched in full at every start, while
    // a run reads a handful of our database's few dozen pages; taken one by one as they are read,
    // they spare a run about 25 page faults.
    [[maybe_unused]] static const int pageCacheConfigured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    db_ = driver ? QSqlDatabase::addDatabase(driver, connectionName_)
                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(filePath_);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db_.open())
        fail(db_.lastError(), QStringLiteral("open ") + filePath_);
    // Most runs write one record and end. By default SQLite removes the write-ahead log when the
    // last connection closes; the next run's first write then starts a new one, and syncs it and
    // its folder before that write counts as done. Kept, the log takes the next run's write
    // without a sync: the syncs come with the copy into the file at the close.
    const QVariant handle = db_.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData())) {
            int persist = 1;
            sqlite3_file_control(connection, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        }
    }
}

void ObjectDatabase::prepareSchema()
{
    // WAL lets a window read while a headless run writes. NORMAL synchronisation keeps every
    // committed transaction when the process dies; only a power cut may lose the latest ones.
    auto mode = run(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!mode.next() || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw StorageError(("cannot switch " + filePath_ + " to WAL journal mode").toStdString());
    mode.finish();
    run(QStringLiteral("PRAGMA synchronous=NORMAL"));

    auto check = run(QStringLiteral("PRAGMA quick_check"));
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    check.finish();
    if (!problems.isEmpty())
        throw CorruptDatabase(problems.join(QLatin1String("; ")).toStdString());

    // Under the write lock, so that two processes starting on a new file create it once.
    write([&] {
        auto version = run(QStringLiteral("PRAGMA user_version"));
        const int stored = version.next() ? version.value(0).toInt() : 0;
        version.finish();
        if (stored == 0) {
            createSchema();
        } else if (stored > kFormatVersion) {
            throw StorageError(QStringLiteral("%1 was written by a newer version of Orvelle (format %2)")
                                   .arg(filePath_)
                                   .arg(stored)
                                   .toStdString());
        } else {
            checkStoredModel();
        }
    });
}

void ObjectDatabase::createSchema()
{
    for (const auto& entity : model_.entities) {
        QStringList columns;
        for (const auto& property : entity.properties) {
            columns << ((property.flags & PropertyFlags::Id)
                            ? quoted(property.name) + QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT")
                            : quoted(property.name) + QLatin1Char(' ') + sqlType(property.type));
        }
        run(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(entity.name), columns.join(QLatin1String(", "))));
    }

    run(QStringLiteral("CREATE TABLE ModelInfo (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"));
    run(
        QStringLiteral("CREATE TABLE ModelEntity (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, name TEXT NOT NULL, "
                       "lastPropertyId INTEGER NOT NULL, lastPropertyUid INTEGER NOT NULL)"));
    run(
        QStringLiteral("CREATE TABLE ModelProperty (entityId INTEGER NOT NULL, id INTEGER NOT NULL, "
                       "uid INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, flags INTEGER NOT NULL, "
                       "PRIMARY KEY (entityId, id))"));
    run(QStringLiteral("CREATE TABLE ChangeCounter (entityId INTEGER PRIMARY KEY, counter INTEGER NOT NULL)"));

    const std::pair<const char*, IdUid> info[] = {
        {"lastEntity", model_.lastEntity}, {"lastIndex", model_.lastIndex}, {"lastRelation", model_.lastRelation}};
    for (const auto& [key, value] : info) {
        run(QStringLiteral("INSERT INTO ModelInfo (key, value) VALUES (?, ?), (?, ?)"),
            {QLatin1String(key) + QLatin1String("Id"), value.id, QLatin1String(key) + QLatin1String("Uid"), value.uid});
    }
    for (const auto& entity : model_.entities) {
        run(QStringLiteral("INSERT INTO ModelEntity (id, uid, name, lastPropertyId, lastPropertyUid) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {entity.id, entity.uid, QLatin1String(entity.name), entity.lastProperty.id, entity.lastProperty.uid});
        for (const auto& property : entity.properties) {
            run(QStringLiteral("INSERT INTO ModelProperty (entityId, id, uid, name, type, flags) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {entity.id, property.id, property.uid, QLatin1String(property.name), static_cast<int>(property.type),
                 property.flags});
        }
        run(QStringLiteral("INSERT INTO ChangeCounter (entityId, counter) VALUES (?, 0)"), {entity.id});
        // The counters let every connection, in any process, see which table another one changed.
        for (const auto* event : {"INSERT", "UPDATE", "DELETE"}) {
            run(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN "
                               "UPDATE ChangeCounter SET counter = counter + 1 WHERE entityId = %4; END")
                    .arg(quoted((QByteArray(entity.name) + "_changed_on_" + event).toLower().constData()),
                         QLatin1String(event), quoted(entity.name))
                    .arg(entity.id));
        }
    }
    run(QStringLiteral("PRAGMA user_version = %1").arg(kFormatVersion));
}

// The stored model must be exactly ours: a file whose ids or UIDs differ holds records that
// these classes would misread.
void ObjectDatabase::checkStoredModel()
{
    QStringList expected;
    const std::pair<const char*, IdUid> info[] = {
        {"lastEntity", model_.lastEntity}, {"lastIndex", model_.lastIndex}, {"lastRelation", model_.lastRelation}};
    for (const auto& [key, value] : info) {
        expected << QStringLiteral("info %1Id=%2").arg(QLatin1String(key)).arg(value.id)
                 << QStringLiteral("info %1Uid=%2").arg(QLatin1String(key)).arg(value.uid);
    }
    for (const auto& entity : model_.entities) {
        expected << QStringLiteral("entity %1 uid=%2 name=%3 last=%4:%5")
                        .arg(entity.id)
                        .arg(entity.uid)
                        .arg(QLatin1String(entity.name))
                        .arg(entity.lastProperty.id)
                        .arg(entity.lastProperty.uid);
        for (const auto& property : entity.properties) {
            expected << QStringLiteral("property %1.%2 uid=%3 name=%4 type=%5 flags=%6")
                            .arg(entity.id)
                            .arg(property.id)
                            .arg(property.uid)
                            .arg(QLatin1String(property.name))
                            .arg(static_cast<int>(property.type))
                            .arg(property.flags);
        }
    }

    QStringList stored;
    auto infoRows = run(QStringLiteral("SELECT key, value FROM ModelInfo"));
    while (infoRows.next())
        stored << QStringLiteral("info %1=%2").arg(infoRows.value(0).toString()).arg(infoRows.value(1).toLongLong());
    infoRows.finish();
    auto entityRows = run(QStringLiteral("SELECT id, uid, name, lastPropertyId, lastPropertyUid FROM ModelEntity"));
    while (entityRows.next()) {
        stored << QStringLiteral("entity %1 uid=%2 name=%3 last=%4:%5")
                      .arg(entityRows.value(0).toLongLong())
                      .arg(entityRows.value(1).toLongLong())
                      .arg(entityRows.value(2).toString())
                      .arg(entityRows.value(3).toLongLong())
                      .arg(entityRows.value(4).toLongLong());
    }
    entityRows.finish();
    auto propertyRows = run(QStringLiteral("SELECT entityId, id, uid, name, type, flags FROM ModelProperty"));
    while (propertyRows.next()) {
        stored << QStringLiteral("property %1.%2 uid=%3 name=%4 type=%5 flags=%6")
                      .arg(propertyRows.value(0).toLongLong())
                      .arg(propertyRows.value(1).toLongLong())
                      .arg(propertyRows.value(2).toLongLong())
                      .arg(propertyRows.value(3).toString())
                      .arg(propertyRows.value(4).toLongLong())
                      .arg(propertyRows.value(5).toLongLong());
    }
    propertyRows.finish();

    expected.sort();
    stored.sort();
    if (expected == stored)
        return;
    QStringList missing;
    QStringList unknown;
    for (const auto& line : expected) {
        if (!stored.contains(line))
            missing << line;
    }
    for (const auto& line : stored) {
        if (!expected.contains(line))
            unknown << line;
    }
    throw StorageError(QStringLiteral("the model stored in %1 does not match this version: missing [%2], unknown [%3]")
                           .arg(filePath_, missing.join(QLatin1String(", ")), unknown.join(QLatin1String(", ")))
                           .toStdString());
}

// ---------------------------------------------------------------------------------------------
// Statements and transactions

ObjectDatabase::Statement::Statement(ObjectDatabase* owner, QSqlQuery* query, std::unique_ptr<QSqlQuery> oneOff)
    : owner_(owner), query_(query), oneOff_(std::move(oneOff))
{
}

ObjectDatabase::Statement::Statement(Statement&& other) noexcept
    : owner_(other.owner_), query_(std::exchange(other.query_, nullptr)), oneOff_(std::move(other.oneOff_))
{
}

ObjectDatabase::Statement::~Statement()
{
    if (!query_)
        return;
    query_->finish();
    if (!oneOff_)
        owner_->inUse_.erase(query_);
}

bool ObjectDatabase::Statement::next()
{
    return query_->next();
}

QVariant ObjectDatabase::Statement::value(int index) const
{
    return query_->value(index);
}

bool ObjectDatabase::Statement::isNull(int index) const
{
    return query_->isNull(index);
}

QVariant ObjectDatabase::Statement::lastInsertId() const
{
    return query_->lastInsertId();
}

int ObjectDatabase::Statement::numRowsAffected() const
{
    return query_->numRowsAffected();
}

void ObjectDatabase::Statement::finish()
{
    query_->finish();
}

ObjectDatabase::Statement ObjectDatabase::run(const QString& sql, const QVariantList& values)
{
    QSqlQuery* query = nullptr;
    std::unique_ptr<QSqlQuery> oneOff;
    auto& kept = statements_[sql];
    if (kept && !inUse_.count(kept.get())) {
        query = kept.get();
    } else {
        auto fresh = std::make_unique<QSqlQuery>(db_);
        fresh->setForwardOnly(true);
        if (!fresh->prepare(sql))
            fail(fresh->lastError(), sql);
        if (!kept)
            kept = std::move(fresh);
        else
            oneOff = std::move(fresh);  // the same text again while the kept one is read
        query = oneOff ? oneOff.get() : kept.get();
    }
    if (!oneOff)
        inUse_.insert(query);
    Statement statement(this, query, std::move(oneOff));
    for (qsizetype i = 0; i < values.size(); ++i) query->bindValue(static_cast<int>(i), values[i]);
    if (!query->exec())
        fail(query->lastError(), sql);
    return statement;
}

ObjectDatabase::Statement ObjectDatabase::change(const QString& sql, const QVariantList& values)
{
    Statement statement = run(sql, values);
    noteWrite();
    return statement;
}

void ObjectDatabase::noteWrite()
{
    if (writeDepth_ > 0) {
        wroteInTransaction_ = true;
    } else if (commitListener_) {
        commitListener_();
    }
}

void ObjectDatabase::beginWrite()
{
    if (writeDepth_ == 0)
        run(QStringLiteral("BEGIN IMMEDIATE"));
    ++writeDepth_;
}

void ObjectDatabase::endWrite(bool commit)
{
    if (--writeDepth_ > 0)
        return;
    const bool wrote = std::exchange(wroteInTransaction_, false);
    if (commit) {
        try {
            run(QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                run(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
        if (wrote && commitListener_)
            commitListener_();
    } else {
        try {
            run(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The failure that led here is the one the caller must see.
        }
    }
}

qint64 ObjectDatabase::dataVersion()
{
    auto query = run(QStringLiteral("PRAGMA data_version"));
    return query.next() ? query.value(0).toLongLong() : 0;
}

QHash<int, qint64> ObjectDatabase::changeCounters()
{
    QHash<int, qint64> counters;
    auto query = run(QStringLiteral("SELECT entityId, counter FROM ChangeCounter"));
    while (query.next()) counters.insert(query.value(0).toInt(), query.value(1).toLongLong());
    return counters;
}

// ---------------------------------------------------------------------------------------------
// Boxes

QString BoxBase::column(int propertyId) const
{
    const auto* property = entity_.property(propertyId);
    Q_ASSERT(property);
    return quoted(property->name);
}

qint64 BoxBase::putRecord(Record record)
{
    const qint64 id = record.value(1, qint64(0)).toLongLong();
    QStringList columns;
    QVariantList values;
    for (const auto& property : entity_.properties) {
        if ((property.flags & PropertyFlags::Id) && id == 0)
            continue;  // the database assigns it
        columns << quoted(property.name);
        values << bindable(record, property);
    }
    const QString placeholders = QStringLiteral("?, ").repeated(values.size()).chopped(2);
    // A put with an id replaces that record, or stores it under that id when it is gone.
    const QString verb = id == 0 ? QStringLiteral("INSERT") : QStringLiteral("INSERT OR REPLACE");
    const QString sql = QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                            .arg(verb, quoted(entity_.name), columns.join(QLatin1String(", ")), placeholders);
    auto query = database_.change(sql, values);
    return id == 0 ? query.lastInsertId().toLongLong() : id;
}

namespace {

Record readRow(ObjectDatabase::Statement& query, const SchemaEntity& entity)
{
    Record record;
    int column = 0;
    for (const auto& property : entity.properties) {
        if (!query.isNull(column))
            record.insert(property.id, query.value(column));
        ++column;
    }
    return record;
}

QString selectList(const SchemaEntity& entity)
{
    QStringList columns;
    for (const auto& property : entity.properties) columns << quoted(property.name);
    return columns.join(QLatin1String(", "));
}

}  // namespace

std::optional<Record> BoxBase::getRecord(qint64 id) const
{
    auto query = database_.run(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"id\" = ?").arg(selectList(entity_), quoted(entity_.name)), {id});
    if (!query.next())
        return std::nullopt;
    return readRow(query, entity_);
}

std::vector<Record> BoxBase::findRecords(const std::optional<QueryCondition>& condition,
                                         const std::vector<QueryOrder>& order, std::optional<int> limit) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(entity_), quoted(entity_.name));
    QVariantList values;
    if (condition) {
        // Exact, case-sensitive comparison; "not equal" keeps records whose value is null.
        const auto op = condition->op == QueryCondition::Op::Equal ? QLatin1String(" = ?") : QLatin1String(" IS NOT ?");
        sql += QLatin1String(" WHERE ") + column(condition->propertyId) + op;
        values << condition->value;
    }
    QStringList terms;
    for (const auto& term : order) {
        const auto* property = entity_.property(term.propertyId);
        Q_ASSERT(property);
        const QString direction = term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        // Texts are listed as people read them: letter case only breaks ties.
        if (property->type == PropertyType::String)
            terms << quoted(property->name) + QLatin1String(" COLLATE NOCASE") + direction;
        terms << quoted(property->name) + direction;
    }
    // Ties fall back to stored order, in the direction of the main order (newest first stays so).
    terms << (order.empty() || !order.front().descending ? QStringLiteral("\"id\" ASC")
                                                         : QStringLiteral("\"id\" DESC"));
    sql += QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
    if (limit) {
        sql += QLatin1String(" LIMIT ?");
        values << *limit;
    }
    auto query = database_.run(sql, values);
    std::vector<Record> records;
    while (query.next()) records.push_back(readRow(query, entity_));
    return records;
}

bool BoxBase::remove(qint64 id)
{
    auto query = database_.change(QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(quoted(entity_.name)), {id});
    return query.numRowsAffected() > 0;
}

qint64 BoxBase::count() const
{
    auto query = database_.run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(entity_.name)));
    return query.next() ? query.value(0).toLongLong() : 0;
}

}  // namespace orvelle
