#pragma once

#include "core/models/data_models.h"
#include "object_database.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace orvelle {

// Raised by reaching through `historyStore` while it points at no store.
class StorageNotInitialized : public StorageError {
public:
    StorageNotInitialized();
};

// The core's only gateway to the stored history: created and opened links (the newest 15 of
// each), the user's relinked paths and the file extensions that are never opened directly.
//
// Operations are synchronous and throw StorageError with SQLite's message. Each of the four lists
// has a change signal that carries the whole list again, on the event loop, after every committed
// change to that table, including changes another process (or connection) committed to the same
// file; the window shows them through the models of history_models.h. Like the database
// connection it holds, a store is used from the thread that made it.
class HistoryStore : public QObject {
    Q_OBJECT

public:
    static constexpr int kHistoryCap = 15;

    // Opens the database in the "database" folder of the support folder, for the caller to own; a
    // database opened ahead for that folder is taken instead of opening it again. Throws
    // StorageError when the database cannot be opened.
    static QCoro::Task<std::unique_ptr<HistoryStore>> create(std::unique_ptr<DatabaseOpening> openedAhead = {});

    // Where the database of a support folder lives.
    static QString databaseFolder(const QString& supportFolder);

    // Takes the open database for the life of the store.
    explicit HistoryStore(std::unique_ptr<ObjectDatabase> database, QObject* parent = nullptr);
    ~HistoryStore() override;

private:
    std::unique_ptr<ObjectDatabase> database_;  // declared before the boxes that use it

public:
    Box<RelinkedPath> relinkPathBox;
    Box<CreatedLink> createdLinkBox;
    Box<OpenedLink> openedLinkBox;
    Box<OpenWithFileExtension> openWithFileExtensionBox;

    const QStringList defaultExecutableExtensions;
    const QStringList defaultMacExecutableExtensions;
    // On a Linux desktop opening these runs a program: desktop entries and AppImages; Windows
    // programs, scripts and shortcuts and Java archives, where Wine or a Java runtime is
    // installed; and self-extracting installers. Linux desktops block them too.
    const QStringList defaultLinuxLauncherExtensions;
    const QString setupPlaceholder;

    ObjectDatabase& database() { return *database_; }

    // Replaces the stored link with the same text (keeping its id) or adds it, dropping the
    // oldest when more than 15 are stored. The link's id is set to the stored record's.
    void saveCreatedLink(CreatedLink& link);
    void saveCreatedLink(CreatedLink&& link) { saveCreatedLink(link); }
    void removeCreatedLink(qint64 id);
    void saveOpenedLink(OpenedLink& link);
    void saveOpenedLink(OpenedLink&& link) { saveOpenedLink(link); }
    void removeOpenedLink(qint64 id);
    void saveRelinkedPath(RelinkedPath& path);
    void saveRelinkedPath(RelinkedPath&& path) { saveRelinkedPath(path); }
    void removeRelinkedPath(qint64 id);

    // The extension list without the placeholder; the first call on a new database seeds the
    // defaults. Where they cannot be written, they apply unstored (id 0) until a call can.
    QList<OpenWithFileExtension> getOpenWithFileExtensions();
    // `extension` carries its leading dot (".sh"); compared lower-cased.
    bool isFileExtensionInList(const QString& extension);
    // Adds the extension (a missing leading dot is prefixed, in the record too) unless present.
    void saveOpenWithFileExtension(OpenWithFileExtension& extension);
    void saveOpenWithFileExtension(OpenWithFileExtension&& extension) { saveOpenWithFileExtension(extension); }
    void removeOpenWithFileExtension(qint64 id);

    // The lists the change signals carry, newest first / by `src` descending / by extension
    // ascending.
    QList<CreatedLink> createdLinks();
    QList<OpenedLink> openedLinks();
    QList<RelinkedPath> relinkedPaths();
    QList<OpenWithFileExtension> openWithFileExtensions();

    // How often the file is checked for commits of other processes while a list is watched.
    static constexpr int kForeignChangePollMs = 400;

signals:
    // Sent only while connected: nobody listens to a headless run's commits.
    void createdLinksChanged(const QList<CreatedLink>& links);
    void openedLinksChanged(const QList<OpenedLink>& links);
    void relinkedPathsChanged(const QList<RelinkedPath>& paths);
    void openWithFileExtensionsChanged(const QList<OpenWithFileExtension>& extensions);
    // The lists could not be read again after a change, with SQLite's message. Once they can,
    // every watched list comes again, also those that did not change.
    void listsFailed(const QString& message);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void scheduleRefresh();
    void refreshLists();
    void checkForeignChanges();
    void updateWatching();
    bool anyListWatched() const;

    QHash<int, qint64> seenCounters_;
    qint64 seenDataVersion_ = 0;
    bool refreshPending_ = false;
    bool refreshFailing_ = false;
    QTimer* pollTimer_ = nullptr;
    QFileSystemWatcher* fileWatcher_ = nullptr;
};

// Where the link operations, free functions that are handed no store, find the one the running
// core uses. It owns nothing: the store's owner points it at the store, and it is empty again
// once that store is gone. Reaching through it while empty throws StorageNotInitialized.
class HistoryStoreInstance {
public:
    HistoryStore* operator->() const { return &get(); }
    HistoryStore& operator*() const { return get(); }
    HistoryStore& get() const;
    explicit operator bool() const { return !store_.isNull(); }

    // Points it at `store`; nullptr empties it.
    void point(HistoryStore* store) { store_ = store; }

private:
    QPointer<HistoryStore> store_;
};

extern HistoryStoreInstance historyStore;

}  // namespace orvelle
