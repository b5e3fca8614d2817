#pragma once

#include "parser.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orvelle {

class DatabaseOpening;
class HistoryStore;

// Every piece of a run's early work, in the order it can start, and the one place that hands
// each result to its user. Each stays only because the whole-process benchmark, run against a
// build without it, shows that it shortens the time to a headless run's notification:
//  - the history database opens on a thread while the host builds its application object
//    (about half a millisecond, most of it for links, which are looked up in the history);
//  - the log opens on a thread of its own from the entry on;
//  - a run that makes links looks up the cloud drives while the start-up goes on, and a run
//    that notifies starts the keeper that holds its notification once it has ended;
//  - a run that opens links with the file manager reaches it while the request is parsed.
class StartUp {
public:
    // Nothing opened ahead: the database opens when the request needs it.
    StartUp();
    // Made by the host before its application object: opens the database in the "database"
    // folder of supportFolder ahead.
    explicit StartUp(const QString& supportFolder);
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // The host has built its application object: what the database's thread opened may now
    // move to the main thread.
    void applicationBuilt();

    // The process's arguments are known (the entry): starts what they call for.
    void begin(const parser::HeadlessWork& work);
    // The whole request is known, with what the host handed over: starts what it adds.
    void requestKnown(const parser::HeadlessWork& work, bool opensWithFileManager);

    // The history store and the log for the request, opened side by side; whatever was opened
    // ahead is taken. Throws what opening the database throws. The store is this start-up's for
    // the rest of its life, and `historyStore` points at it meanwhile.
    QCoro::Task<> openStorageAndLog();
    // Null until openStorageAndLog has opened it.
    HistoryStore* historyStore() const { return historyStore_.get(); }

private:
    std::unique_ptr<DatabaseOpening> database_;
    std::unique_ptr<HistoryStore> historyStore_;
    std::optional<QCoro::Task<>> log_;
    bool drivesLookedUp_ = false;
};

}  // namespace orvelle
