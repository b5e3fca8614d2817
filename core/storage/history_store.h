#pragma once

#include "models/data_models.h"
#include "object_database.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace orvelle {

// Raised by every storage operation before HistoryStore::create has completed.
class StorageNotInitialized : public StorageError {
public:
    StorageNotInitialized();
};

// The core's only gateway to the stored history: created and opened links (the newest 15 of
// each), the user's relinked paths and the file extensions that are never opened directly.
//
// Operations are synchronous and throw StorageError with SQLite's message. The four lists are
// also offered as change streams: a listener gets the current list at once when it subscribes,
// then the whole list again, on the event loop, after every committed change to that table,
// including changes another process (or connection) committed to the same file.
// Like the database connection it holds, a store is used from the thread that made it.
class HistoryStore : public QObject {
    Q_OBJECT

public:
    static constexpr int kHistoryCap = 15;

    // Opens the database in the "database" folder of the support folder and makes the store the
    // process-wide `historyStore` (deleting an earlier one); a database opened ahead for that
    // folder is taken instead of opening it again. Throws StorageError when the database cannot
    // be opened.
    static QCoro::Task<> create(std::unique_ptr<DatabaseOpening> openedAhead = {});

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

    // The change streams. The listener is called once before the call returns, then on every
    // change until `context` is destroyed or the returned connection is disconnected.
    using CreatedLinksListener = std::function<void(const QList<CreatedLink>&)>;
    using OpenedLinksListener = std::function<void(const QList<OpenedLink>&)>;
    using RelinkedPathsListener = std::function<void(const QList<RelinkedPath>&)>;
    using FileExtensionsListener = std::function<void(const QList<OpenWithFileExtension>&)>;
    QMetaObject::Connection getCreatedLinksStreamed(const QObject* context, CreatedLinksListener listener);
    QMetaObject::Connection getOpenedLinksStreamed(const QObject* context, OpenedLinksListener listener);
    QMetaObject::Connection getRelinkedPathsStreamed(const QObject* context, RelinkedPathsListener listener);
    QMetaObject::Connection getOpenWithFileExtensionsStreamed(const QObject* context, FileExtensionsListener listener);

    // The lists the streams carry, newest first / by `src` descending / by extension ascending.
    QList<CreatedLink> createdLinks();
    QList<OpenedLink> openedLinks();
    QList<RelinkedPath> relinkedPaths();
    QList<OpenWithFileExtension> openWithFileExtensions();

    // How often the file is checked for commits of other processes while a stream is watched.
    static constexpr int kForeignChangePollMs = 400;

signals:
    void createdLinksChanged(const QList<CreatedLink>& links);
    void openedLinksChanged(const QList<OpenedLink>& links);
    void relinkedPathsChanged(const QList<RelinkedPath>& paths);
    void openWithFileExtensionsChanged(const QList<OpenWithFileExtension>& extensions);
    // The lists could not be read again after a change: the streams' error, with SQLite's message.
    void listsFailed(const QString& message);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void scheduleRefresh();
    void refreshStreams();
    void checkForeignChanges();
    void updateWatching();
    bool anyStreamWatched() const;

    QHash<int, qint64> seenCounters_;
    qint64 seenDataVersion_ = 0;
    bool refreshPending_ = false;
    bool refreshFailing_ = false;
    QTimer* pollTimer_ = nullptr;
    QFileSystemWatcher* fileWatcher_ = nullptr;
};

// Holds the process-wide store. Reaching through it before `create` throws StorageNotInitialized.
class HistoryStoreInstance {
public:
    HistoryStore* operator->() const { return &get(); }
    HistoryStore& operator*() const { return get(); }
    HistoryStore& get() const;
    explicit operator bool() const { return !store_.isNull(); }

    // Makes `store` the process-wide one, deleting the previous one; nullptr unsets it.
    void reset(HistoryStore* store = nullptr);

private:
    QPointer<HistoryStore> store_;
};

extern HistoryStoreInstance historyStore;

}  // namespace orvelle
