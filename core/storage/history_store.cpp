#include "history_store.h"

#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"

#include "platform/path_service.h"
#include "platform/runtime/service_registry.h"
#include "core/diagnostics/failure.h"
#include "core/diagnostics/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace orvelle {

namespace {

bool runsOnMac()
{
    const auto profile = platform::ServiceRegistry::instance().find<platform::PlatformProfile>();
    return profile ? profile->isMac() : platform::PlatformProfile::current().isMac();
}

}  // namespace

HistoryStoreInstance historyStore;

StorageNotInitialized::StorageNotInitialized()
    : StorageError("the history store is not initialised yet: HistoryStore::create has not completed")
{
}

HistoryStore& HistoryStoreInstance::get() const
{
    if (store_.isNull())
        throw StorageNotInitialized();
    return *store_;
}

// ---------------------------------------------------------------------------------------------

QString HistoryStore::databaseFolder(const QString& supportFolder)
{
    return QDir(supportFolder).filePath(QStringLiteral("database"));
}

QCoro::Task<std::unique_ptr<HistoryStore>> HistoryStore::create(std::unique_ptr<DatabaseOpening> openedAhead)
{
    const QString folder = databaseFolder(platform::service<platform::PathService>()->supportFolder());
    std::unique_ptr<ObjectDatabase> database;
    if (openedAhead && openedAhead->folder() == folder)
        database = openedAhead->take();
    if (!database)
        database = ObjectDatabase::open(folder);
    co_return std::make_unique<HistoryStore>(std::move(database));
}

HistoryStore::HistoryStore(std::unique_ptr<ObjectDatabase> database, QObject* parent)
    : QObject(parent),
      database_(std::move(database)),
      relinkPathBox(*database_),
      createdLinkBox(*database_),
      openedLinkBox(*database_),
      openWithFileExtensionBox(*database_),
      defaultExecutableExtensions{QStringLiteral(".apk"), QStringLiteral(".bin"), QStringLiteral(".cab"),
                                  QStringLiteral(".csh"), QStringLiteral(".ex_"), QStringLiteral(".ipa"),
                                  QStringLiteral(".ksh"), QStringLiteral(".sh"),  QStringLiteral(".u3p"),
                                  QStringLiteral(".ws")},
      defaultMacExecutableExtensions{QStringLiteral(".app"), QStringLiteral(".osx"), QStringLiteral(".workflow"),
                                     QStringLiteral(".dmg")},
      defaultLinuxLauncherExtensions{
          QStringLiteral(".desktop"), QStringLiteral(".appimage"), QStringLiteral(".exe"), QStringLiteral(".msi"),
          QStringLiteral(".bat"), QStringLiteral(".cmd"), QStringLiteral(".com"), QStringLiteral(".scr"),
          QStringLiteral(".lnk"), QStringLiteral(".jar"), QStringLiteral(".run"),
          // Interpreters and package managers run these when a desktop hands them over.
          QStringLiteral(".py"), QStringLiteral(".pl"), QStringLiteral(".rb"), QStringLiteral(".bash"),
          QStringLiteral(".zsh"), QStringLiteral(".fish"), QStringLiteral(".deb"), QStringLiteral(".rpm"),
          QStringLiteral(".flatpak"), QStringLiteral(".flatpakref"), QStringLiteral(".snap")},
      setupPlaceholder(QStringLiteral("setup_placeholder"))
{
    // Seen as the file was opened, most often ahead on a thread of its own: a change since then
    // shows at the first check, as one more delivery at most.
    seenDataVersion_ = database_->stateAtOpen().dataVersion;
    seenCounters_ = database_->stateAtOpen().counters;
    database_->setCommitListener([this] { scheduleRefresh(); });

    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kForeignChangePollMs);
    connect(pollTimer_, &QTimer::timeout, this, &HistoryStore::checkForeignChanges);
    // The watcher answers at once on most systems; the poll is the guarantee where it does not.
    fileWatcher_ = new QFileSystemWatcher(this);
    connect(fileWatcher_, &QFileSystemWatcher::fileChanged, this, &HistoryStore::checkForeignChanges);
}

HistoryStore::~HistoryStore()
{
    database_->setCommitListener({});
}

// ---------------------------------------------------------------------------------------------
// Links

namespace {

// The two link histories keep one record per link text and at most kHistoryCap records. One
// transaction: another process saving the same link cannot slip in a duplicate. A new record
// drops at most one old one, so an over-full box shrinks back to the cap gradually.
template <class Link>
void saveCapped(ObjectDatabase& database, Box<Link>& box, Link& link, QueryProperty<Link, QString> text,
                const QString& value, QueryProperty<Link, qint64> timestamp)
{
    database.write([&] {
        const auto match = box.query().equals(text, value).findFirst();
        if (match)
            link.id = match->id;
        box.put(link);
        if (!match && box.count() > HistoryStore::kHistoryCap)
            box.remove(box.query().order(timestamp).findFirst().value_or(Link{}).id);
    });
}

}  // namespace

void HistoryStore::saveCreatedLink(CreatedLink& link)
{
    if (!link.createdLink)
        throw std::invalid_argument("saveCreatedLink: the link has no text");
    saveCapped(*database_, createdLinkBox, link, CreatedLink_::createdLink, *link.createdLink,
               CreatedLink_::timestamp);
}

void HistoryStore::removeCreatedLink(qint64 id)
{
    createdLinkBox.remove(id);
}

void HistoryStore::saveOpenedLink(OpenedLink& link)
{
    if (!link.clickedLink)
        throw std::invalid_argument("saveOpenedLink: the link has no text");
    saveCapped(*database_, openedLinkBox, link, OpenedLink_::clickedLink, *link.clickedLink, OpenedLink_::timestamp);
}

void HistoryStore::removeOpenedLink(qint64 id)
{
    openedLinkBox.remove(id);
}

void HistoryStore::saveRelinkedPath(RelinkedPath& path)
{
    relinkPathBox.put(path);
}

void HistoryStore::removeRelinkedPath(qint64 id)
{
    relinkPathBox.remove(id);
}

// ---------------------------------------------------------------------------------------------
// File extensions

QList<OpenWithFileExtension> HistoryStore::getOpenWithFileExtensions()
{
    auto extensions = openWithFileExtensionBox.getAll();
    if (extensions.isEmpty()) {
        QList<OpenWithFileExtension> seed;
        seed.push_back({0, setupPlaceholder});
        for (const auto& extension : defaultExecutableExtensions) seed.push_back({0, extension});
        for (const auto& extension : defaultMacExecutableExtensions) seed.push_back({0, extension});
        if (!runsOnMac())
            for (const auto& extension : defaultLinuxLauncherExtensions) seed.push_back({0, extension});
        try {
            // Two processes may both find the box empty on first use; under the write lock only
            // the first one seeds.
            extensions = database_->write([&] {
                auto stored = openWithFileExtensionBox.getAll();
                if (!stored.isEmpty())
                    return stored;
                const auto ids = openWithFileExtensionBox.putMany(seed);
                for (qsizetype i = 0; i < seed.size(); ++i) seed[i].id = ids[static_cast<size_t>(i)];
                return seed;
            });
        } catch (const StorageError&) {
            // Nothing could be written (a full disk): the defaults still block what they block,
            // unstored, and a later call seeds them. Opening a file must not wait for the disk.
            failure::note("getOpenWithFileExtensions", std::current_exception());
            for (auto& extension : seed) extension.id = 0;
            extensions = seed;
        }
    }
    // The placeholder stays stored so that a list the user emptied is not seeded again.
    extensions.removeIf([this](const OpenWithFileExtension& e) { return e.fileExtension == setupPlaceholder; });
    return extensions;
}

bool HistoryStore::isFileExtensionInList(const QString& extension)
{
    const QString wanted = extension.toLower();
    const auto extensions = getOpenWithFileExtensions();
    return std::any_of(extensions.cbegin(), extensions.cend(),
                       [&](const OpenWithFileExtension& e) { return e.fileExtension == wanted; });
}

void HistoryStore::saveOpenWithFileExtension(OpenWithFileExtension& extension)
{
    if (!extension.fileExtension)
        return;
    if (!extension.fileExtension->startsWith(QLatin1Char('.')))
        extension.fileExtension->prepend(QLatin1Char('.'));
    database_->write([&] {
        if (!isFileExtensionInList(*extension.fileExtension))
            openWithFileExtensionBox.put(extension);
    });
}

void HistoryStore::removeOpenWithFileExtension(qint64 id)
{
    openWithFileExtensionBox.remove(id);
}

// ---------------------------------------------------------------------------------------------
// Change signals

QList<CreatedLink> HistoryStore::createdLinks()
{
    return createdLinkBox.query().order(CreatedLink_::timestamp, true).find();
}

QList<OpenedLink> HistoryStore::openedLinks()
{
    return openedLinkBox.query().order(OpenedLink_::timestamp, true).find();
}

QList<RelinkedPath> HistoryStore::relinkedPaths()
{
    return relinkPathBox.query().order(RelinkedPath_::src, true).find();
}

QList<OpenWithFileExtension> HistoryStore::openWithFileExtensions()
{
    return openWithFileExtensionBox.query()
        .notEquals(OpenWithFileExtension_::fileExtension, setupPlaceholder)
        .order(OpenWithFileExtension_::fileExtension)
        .find();
}

// Several commits in one turn of the event loop give one delivery with the final lists.
void HistoryStore::scheduleRefresh()
{
    // Nobody listens to a headless run's commits. The counters seen then fall behind, and a
    // listener that comes later gets one delivery more at most.
    if (!anyListWatched())
        return;
    if (std::exchange(refreshPending_, true))
        return;
    QMetaObject::invokeMethod(this, &HistoryStore::refreshLists, Qt::QueuedConnection);
}

void HistoryStore::refreshLists()
{
    refreshPending_ = false;
    // Every listener shows a failure, also one whose own list did not change: after one, the
    // first good read delivers every list, not only those that moved.
    const bool recovering = refreshFailing_;
    try {
        // The version first: a commit that lands after it is caught by the next check.
        seenDataVersion_ = database_->dataVersion();
        const auto counters = database_->changeCounters();
        for (auto it = counters.cbegin(); it != counters.cend(); ++it) {
            if (!recovering && seenCounters_.value(it.key(), -1) == it.value())
                continue;
            const int entity = it.key();
            if (entity == EntityDefinition<CreatedLink>::entity().id) {
                if (isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::createdLinksChanged)))
                    emit createdLinksChanged(createdLinks());
            } else if (entity == EntityDefinition<OpenedLink>::entity().id) {
                if (isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::openedLinksChanged)))
                    emit openedLinksChanged(openedLinks());
            } else if (entity == EntityDefinition<RelinkedPath>::entity().id) {
                if (isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::relinkedPathsChanged)))
                    emit relinkedPathsChanged(relinkedPaths());
            } else if (entity == EntityDefinition<OpenWithFileExtension>::entity().id) {
                if (isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::openWithFileExtensionsChanged)))
                    emit openWithFileExtensionsChanged(openWithFileExtensions());
            }
            // Seen only once delivered: a list that could not be read is read again.
            seenCounters_.insert(entity, it.value());
        }
        refreshFailing_ = false;
    } catch (const std::exception& error) {
        // The next check of the file, while a list is watched, tries again; the listeners keep
        // showing the failure until a list arrives.
        seenDataVersion_ = -1;
        if (!std::exchange(refreshFailing_, true))
            logError(QStringLiteral("Could not refresh the history lists: ") + QString::fromUtf8(error.what()));
        emit listsFailed(QString::fromUtf8(error.what()));
    }
}

void HistoryStore::checkForeignChanges()
{
    try {
        if (database_->dataVersion() != seenDataVersion_)
            refreshLists();
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("Could not check the history database for changes: ") +
                   QString::fromUtf8(error.what()));
    }
    updateWatching();
}

bool HistoryStore::anyListWatched() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::createdLinksChanged)) ||
           isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::openedLinksChanged)) ||
           isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::relinkedPathsChanged)) ||
           isSignalConnected(QMetaMethod::fromSignal(&HistoryStore::openWithFileExtensionsChanged));
}

// Other processes are only watched for while somebody listens; a headless run never polls.
void HistoryStore::updateWatching()
{
    if (!anyListWatched()) {
        pollTimer_->stop();
        if (!fileWatcher_->files().isEmpty())
            fileWatcher_->removePaths(fileWatcher_->files());
        return;
    }
    if (!pollTimer_->isActive())
        pollTimer_->start();
    // A watched file that was replaced drops out of the watcher; take it up again.
    const QString file = database_->filePath();
    for (const QString& path : {file, file + QStringLiteral("-wal")}) {
        if (!fileWatcher_->files().contains(path) && QFileInfo::exists(path))
            fileWatcher_->addPath(path);
    }
}

void HistoryStore::connectNotify(const QMetaMethod&)
{
    QMetaObject::invokeMethod(this, &HistoryStore::updateWatching, Qt::QueuedConnection);
}

void HistoryStore::disconnectNotify(const QMetaMethod&)
{
    QMetaObject::invokeMethod(this, &HistoryStore::updateWatching, Qt::QueuedConnection);
}

}  // namespace orvelle
