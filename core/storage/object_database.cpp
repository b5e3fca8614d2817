#include "object_database.h"
#include "object_database_sql.h"

#include "core/diagnostics/logger.h"
#include "platform/code_location.h"
#include "platform/private_files.h"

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

#include <sqlite3.h>

namespace orvelle {

using sql::CorruptDatabase;

namespace {

// How long a statement waits for another process's lock before it fails with "database is locked".
constexpr int kBusyTimeoutMs = 5000;

// SQLite's primary result codes that mean the file itself is damaged, not merely unusable.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("orvelle-history-%1").arg(++counter);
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
    if (!platform::private_files::ensureFolder(folder))
        throw StorageError(("cannot create the database folder " + folder).toStdString());
    const QString path = QDir(folder).filePath(QLatin1String(kFileName));
    // SQLite gives the write-ahead log and its index the database file's mode: a file made 0600
    // before SQLite first opens it keeps all three private. Those of earlier versions are
    // tightened before SQLite takes them up.
    platform::private_files::ensureFile(path);
    for (const auto* suffix : {"-wal", "-shm"}) platform::private_files::tightenFile(path + QLatin1String(suffix));
    std::unique_ptr<ObjectDatabase> database(new ObjectDatabase(nextConnectionName(), path, model));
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
    using Instance = QObject* (*)();
    const auto instance =
        reinterpret_cast<Instance>(platform::symbolInLibrary(ORVELLE_SQLITE_DRIVER_PLUGIN, "qt_plugin_instance"));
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
    // they spare a run page faults (the README's benchmark figures).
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

}  // namespace orvelle
