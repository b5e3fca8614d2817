#include "start_up.h"

#include "core/diagnostics/logger.h"
#include "core/drives/cloud_drive.h"
#include "core/files/file.h"
#include "core/notifications/notifications.h"
#include "core/storage/history_store.h"
#include "core/storage/object_database.h"

namespace orvelle {

StartUp::StartUp() = default;

StartUp::StartUp(const QString& supportFolder)
    : database_(std::make_unique<DatabaseOpening>(HistoryStore::databaseFolder(supportFolder)))
{
}

// Waits for the database's thread; a database nobody took is closed, and so is the store's.
StartUp::~StartUp() = default;

void StartUp::applicationBuilt()
{
    if (database_)
        database_->release();
}

void StartUp::begin(const parser::HeadlessWork& work)
{
    // A run that makes or opens links ends with a notification; whatever has to outlive the run
    // for it loads while the run works. Started before the application object, it would slow
    // that down instead: building it keeps both processors busy.
    if (work.any())
        notifications::prepareForHeadlessRun();
    if (work.makesLinks) {
        cloud_drive::discoverAhead();
        drivesLookedUp_ = true;
    }
    // Started here, the log is open by the time the database is.
    log_.emplace(logger::initLogging());
}

void StartUp::requestKnown(const parser::HeadlessWork& work, bool opensWithFileManager)
{
    // Paths the host handed over need the cloud drives too.
    if (work.makesLinks && !drivesLookedUp_) {
        cloud_drive::discoverAhead();
        drivesLookedUp_ = true;
    }
    if (work.opensLinks && opensWithFileManager)
        file::prepareForOpening();
}

QCoro::Task<> StartUp::openStorageAndLog()
{
    QCoro::Task<std::unique_ptr<HistoryStore>> database = HistoryStore::create(std::exchange(database_, nullptr));
    QCoro::Task<> log = log_ ? std::move(*log_) : logger::initLogging();
    log_.reset();
    historyStore_ = co_await std::move(database);
    orvelle::historyStore.point(historyStore_.get());
    co_await std::move(log);
}

}  // namespace orvelle
