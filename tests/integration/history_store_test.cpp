#include "core/app/start_up.h"
#include "core/diagnostics/logger.h"
#include "core/storage/history_store.h"
#include "test_environment.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTest>

#include <gmock/gmock.h>

#include <csignal>

namespace orvelle {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr int kWaitMs = 10'000;  // bounded waits only; deliveries normally take milliseconds

template <class T>
QStringList texts(const QList<T>& list, std::optional<QString> T::*field)
{
    QStringList out;
    for (const auto& item : list) out << (item.*field).value_or(QStringLiteral("<null>"));
    return out;
}

class HistoryStoreTest : public testing::TestEnvironment {
protected:
    void TearDown() override
    {
        store_.reset();
        TestEnvironment::TearDown();
    }

    QString databaseFolder() const { return supportFolder() + QStringLiteral("/database"); }

    // The test's store, opened as start-up opens it on first use.
    HistoryStore& store()
    {
        if (!store_)
            store_ = QCoro::waitFor(HistoryStore::create());
        return *store_;
    }

private:
    std::unique_ptr<HistoryStore> store_;
};

// ---------------------------------------------------------------------------------------------
// Created and opened links follow the same rules; each test runs on both.

struct CreatedLinks {
    using Entity = CreatedLink;
    static constexpr auto text = &CreatedLink::createdLink;
    static constexpr auto path = &CreatedLink::srcPath;
    static constexpr auto timestamp = CreatedLink_::timestamp;
    static Box<Entity>& box(HistoryStore& s) { return s.createdLinkBox; }
    static void save(HistoryStore& s, Entity& e) { s.saveCreatedLink(e); }
    static QList<Entity> list(HistoryStore& s) { return s.createdLinks(); }
};

struct OpenedLinks {
    using Entity = OpenedLink;
    static constexpr auto text = &OpenedLink::clickedLink;
    static constexpr auto path = &OpenedLink::dstPath;
    static constexpr auto timestamp = OpenedLink_::timestamp;
    static Box<Entity>& box(HistoryStore& s) { return s.openedLinkBox; }
    static void save(HistoryStore& s, Entity& e) { s.saveOpenedLink(e); }
    static QList<Entity> list(HistoryStore& s) { return s.openedLinks(); }
};

template <class Kind>
class LinkHistoryTest : public HistoryStoreTest {
protected:
    using Entity = typename Kind::Entity;

    static QDateTime at(int minute) { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)).addSecs(60 * minute); }

    static Entity link(const QString& text, int minute, const QString& path = QStringLiteral("/p"),
                       bool inParent = false)
    {
        Entity e;
        e.*Kind::text = text;
        e.*Kind::path = path;
        e.timestamp = at(minute);
        e.inParent = inParent;
        return e;
    }

    void save(Entity e) { Kind::save(this->store(), e); }
    QStringList listed() { return texts(Kind::list(this->store()), Kind::text); }
};

using LinkKinds = ::testing::Types<CreatedLinks, OpenedLinks>;
TYPED_TEST_SUITE(LinkHistoryTest, LinkKinds);

TYPED_TEST(LinkHistoryTest, TheSixteenthLinkPushesOutTheOldest)
{
    // Saved out of time order: the cap removes by timestamp, not by age of the record.
    const int minutes[] = {5, 3, 9, 0 /* the oldest */, 7, 1, 2, 4, 6, 8, 10, 11, 12, 13, 14};
    for (int minute : minutes) this->save(this->link(QStringLiteral("l%1").arg(minute), minute));
    ASSERT_EQ(TypeParam::box(this->store()).count(), 15);

    this->save(this->link(QStringLiteral("l15"), 15));
    EXPECT_EQ(TypeParam::box(this->store()).count(), 15);
    const QStringList listed = this->listed();
    EXPECT_FALSE(listed.contains(QStringLiteral("l0")));
    EXPECT_EQ(listed.front(), QStringLiteral("l15"));
    EXPECT_EQ(listed.back(), QStringLiteral("l1"));
}

TYPED_TEST(LinkHistoryTest, SavingAStoredTextRefreshesItInPlace)
{
    for (int minute = 0; minute < 15; ++minute) this->save(this->link(QStringLiteral("l%1").arg(minute), minute));
    auto stored = TypeParam::box(this->store()).query().order(TypeParam::timestamp).find();
    const qint64 oldestId = stored.front().id;

    auto again = this->link(QStringLiteral("l0"), 60, QStringLiteral("/moved"), true);
    TypeParam::save(this->store(), again);

    EXPECT_EQ(again.id, oldestId);
    EXPECT_EQ(TypeParam::box(this->store()).count(), 15);  // nothing was pushed out
    const auto list = TypeParam::list(this->store());
    EXPECT_EQ(list.front().id, oldestId);
    EXPECT_EQ(list.front().*TypeParam::path, QStringLiteral("/moved"));
    EXPECT_EQ(list.front().timestamp, this->at(60));
    EXPECT_EQ(list.front().inParent, true);
}

TYPED_TEST(LinkHistoryTest, TextsThatDifferInCaseAreTwoLinks)
{
    this->save(this->link(QStringLiteral("https://orvelle.app/link?f=Abc"), 1));
    this->save(this->link(QStringLiteral("https://orvelle.app/link?f=abc"), 2));
    EXPECT_THAT(this->listed(), ElementsAre("https://orvelle.app/link?f=abc", "https://orvelle.app/link?f=Abc"));
}

TYPED_TEST(LinkHistoryTest, AnOverfullBoxShrinksByOnePerSave)
{
    auto& box = TypeParam::box(this->store());
    for (int minute = 0; minute < 20; ++minute) {
        auto e = this->link(QStringLiteral("l%1").arg(minute), minute);
        box.put(e);
    }
    this->save(this->link(QStringLiteral("new"), 30));
    EXPECT_EQ(box.count(), 20);
    this->save(this->link(QStringLiteral("newer"), 31));
    EXPECT_EQ(box.count(), 20);
    const QStringList listed = this->listed();
    EXPECT_FALSE(listed.contains(QStringLiteral("l0")));
    EXPECT_FALSE(listed.contains(QStringLiteral("l1")));
    EXPECT_EQ(listed.back(), QStringLiteral("l2"));
}

// ---------------------------------------------------------------------------------------------

// The store belongs to whoever opened it; the link operations reach it only while it is pointed
// at, and never after it is gone.
TEST_F(HistoryStoreTest, TheLinkOperationsReachTheStoreOnlyWhilePointedAtIt)
{
    const QStringList connections = QSqlDatabase::connectionNames();
    EXPECT_FALSE(historyStore);
    EXPECT_THROW(historyStore->saveRelinkedPath(RelinkedPath{}), StorageNotInitialized);

    auto opened = QCoro::waitFor(HistoryStore::create());
    EXPECT_FALSE(historyStore);
    historyStore.point(opened.get());
    historyStore->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/a"), QStringLiteral("/b")});
    EXPECT_TRUE(QFile::exists(databaseFolder() + QStringLiteral("/orvelle.db")));
    EXPECT_EQ(opened->relinkPathBox.count(), 1);

    opened.reset();
    EXPECT_FALSE(historyStore);
    EXPECT_THROW(historyStore->isFileExtensionInList(QStringLiteral(".sh")), StorageNotInitialized);
    EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
}

// The start-up opens the database while the application object is built; create() takes it.
TEST_F(HistoryStoreTest, CreateTakesTheDatabaseOpenedAheadForItsFolder)
{
    const std::pair<const char*, QString> cases[] = {
        {"same folder", supportFolder()},
        {"another folder", root() + QStringLiteral("/elsewhere")},
    };
    for (const auto& [name, where] : cases) {
        SCOPED_TRACE(name);
        auto opening = std::make_unique<DatabaseOpening>(HistoryStore::databaseFolder(where));
        opening->release();
        const auto opened = QCoro::waitFor(HistoryStore::create(std::move(opening)));
        ASSERT_TRUE(opened);
        opened->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/a"), QString::fromLatin1(name)});
        EXPECT_TRUE(QFile::exists(databaseFolder() + QStringLiteral("/orvelle.db")));
        EXPECT_EQ(opened->relinkPathBox.getAll().back().dst, QString::fromLatin1(name));
        // The store's connection is the one opened ahead; one for another folder is closed.
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), 1);
        EXPECT_TRUE(QFile::exists(where + QStringLiteral("/database/orvelle.db")));
    }
}

// What the host's start-up opened before its application object existed reaches the store, and
// the log opens beside it.
TEST_F(HistoryStoreTest, TheStartUpHandsTheDatabaseItOpenedAheadToTheStoreItOwns)
{
    const QStringList connections = QSqlDatabase::connectionNames();
    {
        StartUp startUp(supportFolder());
        startUp.applicationBuilt();
        QCoro::waitFor(startUp.openStorageAndLog());
        ASSERT_NE(startUp.historyStore(), nullptr);
        EXPECT_EQ(&historyStore.get(), startUp.historyStore());
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), connections.size() + 1);
        historyStore->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/a"), QStringLiteral("/b")});
        EXPECT_TRUE(QFile::exists(databaseFolder() + QStringLiteral("/orvelle.db")));
        logInfo(QStringLiteral("written after the start-up"));
        ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
        QFile log(logger::getLogFilePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_THAT(log.readAll().toStdString(), ::testing::HasSubstr("written after the start-up"));
    }
    // The file closes with the start-up, which the host keeps until the process ends.
    EXPECT_FALSE(historyStore);
    EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
    EXPECT_EQ(store().relinkPathBox.count(), 1);
}

TEST_F(HistoryStoreTest, RelinkedPathsArePlainPutsListedBySourceDescending)
{
    RelinkedPath a{0, QStringLiteral("/Shared/a"), QStringLiteral("/x")};
    RelinkedPath b{0, QStringLiteral("/shared/b"), QStringLiteral("/y")};
    store().saveRelinkedPath(a);
    store().saveRelinkedPath(b);
    store().saveRelinkedPath(RelinkedPath{0, QStringLiteral("/shared/b"), QStringLiteral("/y")});  // no de-duplication
    EXPECT_EQ(store().relinkPathBox.count(), 3);
    a.dst = QStringLiteral("/z");
    store().saveRelinkedPath(a);
    EXPECT_EQ(store().relinkPathBox.get(a.id)->dst, QStringLiteral("/z"));
    EXPECT_THAT(texts(store().relinkedPaths(), &RelinkedPath::src), ElementsAre("/shared/b", "/shared/b", "/Shared/a"));
    store().removeRelinkedPath(a.id);
    store().removeRelinkedPath(a.id);  // gone already: not an error
    EXPECT_EQ(store().relinkPathBox.count(), 2);
}

// ---------------------------------------------------------------------------------------------
// File extensions

TEST_F(HistoryStoreTest, TheFirstCheckSeedsTheDefaults)
{
    EXPECT_EQ(store().openWithFileExtensionBox.count(), 0);
    EXPECT_TRUE(store().isFileExtensionInList(QStringLiteral(".SH")));
    EXPECT_EQ(store().openWithFileExtensionBox.count(), 15);
    EXPECT_EQ(store()
                  .openWithFileExtensionBox.query()
                  .equals(OpenWithFileExtension_::fileExtension, QStringLiteral("setup_placeholder"))
                  .find()
                  .size(),
              1);

    const std::pair<const char*, bool> cases[] = {
        {".sh", true},  {"sh", false},   {".Workflow", true},
        {".dmg", true}, {".zip", false}, {"setup_placeholder", false},
    };
    for (const auto& [extension, expected] : cases)
        EXPECT_EQ(store().isFileExtensionInList(QString::fromLatin1(extension)), expected) << extension;
    EXPECT_EQ(store().openWithFileExtensionBox.count(), 15);  // seeded once only
}

TEST_F(HistoryStoreTest, TheSeededListHasTheDefaultsInOrderWithTheirIds)
{
    const auto list = store().getOpenWithFileExtensions();
    QStringList expected = store().defaultExecutableExtensions + store().defaultMacExecutableExtensions;
    EXPECT_EQ(texts(list, &OpenWithFileExtension::fileExtension), expected);
    for (const auto& extension : list)
        EXPECT_EQ(store().openWithFileExtensionBox.get(extension.id)->fileExtension, extension.fileExtension);
    EXPECT_EQ(texts(store().getOpenWithFileExtensions(), &OpenWithFileExtension::fileExtension), expected);
}

TEST_F(HistoryStoreTest, ALinuxDesktopAlsoBlocksWhatRunsAProgramThereAndTheUserMayUnblockIt)
{
    platform::ServiceRegistry::instance().set<platform::PlatformProfile>(std::make_shared<platform::PlatformProfile>(
        platform::PlatformProfile{platform::OsFamily::linuxDesktop, 0, {}}));
    const struct {
        const char* extension;
        bool blocked;
    } cases[] = {
        {".desktop", true}, {".AppImage", true}, {".exe", true},        {".MSI", true},  {".bat", true},
        {".cmd", true},     {".com", true},      {".scr", true},        {".lnk", true},  {".Jar", true},
        {".run", true},     {".sh", true},       {".dmg", true},        {".py", true},   {".PL", true},
        {".rb", true},      {".bash", true},     {".zsh", true},        {".fish", true}, {".deb", true},
        {".rpm", true},     {".flatpak", true},  {".FlatpakRef", true}, {".snap", true}, {".pdf", false},
        {".txt", false},    {".exe.txt", false}, {".pyc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store().isFileExtensionInList(QString::fromLatin1(c.extension)), c.blocked) << c.extension;

    // Seeded once, in the shared order, the Linux entries last.
    const QStringList seeded = texts(store().getOpenWithFileExtensions(), &OpenWithFileExtension::fileExtension);
    EXPECT_EQ(seeded, store().defaultExecutableExtensions + store().defaultMacExecutableExtensions +
                          store().defaultLinuxLauncherExtensions);
    EXPECT_EQ(seeded.size(), 36);

    // A user who runs Windows programs through Wine on purpose takes .exe off the list.
    for (const auto& extension : store().getOpenWithFileExtensions()) {
        if (extension.fileExtension == QStringLiteral(".exe"))
            store().removeOpenWithFileExtension(extension.id);
    }
    EXPECT_FALSE(store().isFileExtensionInList(QStringLiteral(".exe")));
    EXPECT_TRUE(store().isFileExtensionInList(QStringLiteral(".msi")));
    EXPECT_EQ(store().getOpenWithFileExtensions().size(), 35);  // not seeded again
}

TEST_F(HistoryStoreTest, AListTheUserEmptiedStaysEmpty)
{
    for (const auto& extension : store().getOpenWithFileExtensions()) store().removeOpenWithFileExtension(extension.id);
    EXPECT_THAT(store().getOpenWithFileExtensions(), IsEmpty());
    EXPECT_FALSE(store().isFileExtensionInList(QStringLiteral(".sh")));
    const auto stored = store().openWithFileExtensionBox.getAll();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().fileExtension, QStringLiteral("setup_placeholder"));
}

TEST_F(HistoryStoreTest, SavingAnExtensionNormalisesAndSkipsDuplicates)
{
    OpenWithFileExtension none;
    store().saveOpenWithFileExtension(none);
    EXPECT_EQ(store().openWithFileExtensionBox.count(), 0);  // not even seeded

    OpenWithFileExtension zip{0, QStringLiteral("zip")};
    store().saveOpenWithFileExtension(zip);
    EXPECT_EQ(zip.fileExtension, QStringLiteral(".zip"));
    EXPECT_NE(zip.id, 0);
    EXPECT_EQ(store().openWithFileExtensionBox.count(), 16);

    store().saveOpenWithFileExtension(OpenWithFileExtension{0, QStringLiteral("zip")});
    store().saveOpenWithFileExtension(OpenWithFileExtension{0, QStringLiteral(".zip")});
    store().saveOpenWithFileExtension(OpenWithFileExtension{0, QStringLiteral(".sh")});
    EXPECT_EQ(store().openWithFileExtensionBox.count(), 16);
    EXPECT_TRUE(store().isFileExtensionInList(QStringLiteral(".ZIP")));
}

// ---------------------------------------------------------------------------------------------
// Change signals

TEST_F(HistoryStoreTest, EveryCommittedChangeIsDeliveredToItsListOnly)
{
    // Committed while nobody listened, as a headless run does.
    store().saveRelinkedPath(RelinkedPath{0, QStringLiteral("/early"), QStringLiteral("/d")});
    QCoreApplication::processEvents();

    QObject context;
    QList<QStringList> created;
    QList<QStringList> relinked;
    QObject::connect(&store(), &HistoryStore::createdLinksChanged, &context,
                     [&](const auto& l) { created << texts(l, &CreatedLink::createdLink); });
    QObject::connect(&store(), &HistoryStore::relinkedPathsChanged, &context,
                     [&](const auto& l) { relinked << texts(l, &RelinkedPath::src); });

    CreatedLink link{0, QStringLiteral("/p"), QStringLiteral("c1"), QDateTime::currentDateTime(), false};
    store().saveCreatedLink(link);
    EXPECT_THAT(created, IsEmpty());  // delivered on the event loop, not inside the save
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.size() == 1; }, kWaitMs));
    EXPECT_THAT(created.back(), ElementsAre("c1"));

    store().removeCreatedLink(link.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.size() == 2; }, kWaitMs));
    EXPECT_THAT(created.back(), IsEmpty());

    store().saveRelinkedPath(RelinkedPath{0, QStringLiteral("/s"), QStringLiteral("/d")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !relinked.isEmpty() && relinked.back().contains(QStringLiteral("/s")); },
                                kWaitMs));
    EXPECT_THAT(relinked.back(), UnorderedElementsAre("/s", "/early"));
    EXPECT_EQ(created.size(), 2);
    // The commit made before anybody listened may come once more, with the list unchanged.
    EXPECT_LE(relinked.size(), 2);
    for (qsizetype i = 0; i + 1 < relinked.size(); ++i)
        EXPECT_THAT(relinked.at(i), ElementsAre("/early"));
}

TEST_F(HistoryStoreTest, ChangesCommittedByAnotherConnectionAreDelivered)
{
    auto context = std::make_unique<QObject>();
    QList<QStringList> relinked;
    QObject::connect(&store(), &HistoryStore::relinkedPathsChanged, context.get(),
                     [&](const auto& l) { relinked << texts(l, &RelinkedPath::src); });

    // Stands for a second Orvelle process working on the same file.
    HistoryStore other(ObjectDatabase::open(databaseFolder()));
    other.saveRelinkedPath(RelinkedPath{0, QStringLiteral("/from/elsewhere"), QStringLiteral("/d")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return relinked.size() == 1; }, kWaitMs));
    EXPECT_THAT(relinked.back(), ElementsAre("/from/elsewhere"));

    // A listener whose context is gone is not called again; a newer one still is.
    context.reset();
    relinked.clear();
    QObject later;
    QList<QStringList> laterLists;
    QObject::connect(&store(), &HistoryStore::relinkedPathsChanged, &later,
                     [&](const auto& l) { laterLists << texts(l, &RelinkedPath::src); });
    other.saveRelinkedPath(RelinkedPath{0, QStringLiteral("/again"), QStringLiteral("/d")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterLists.size() == 1; }, kWaitMs));
    EXPECT_THAT(laterLists.back(), ElementsAre("/from/elsewhere", "/again"));
    EXPECT_THAT(relinked, IsEmpty());
}

// ---------------------------------------------------------------------------------------------

// A process killed in the middle of a burst of saves leaves a file that opens with every save
// that had returned.
TEST_F(HistoryStoreTest, AKilledWriterLosesNothingItCommitted)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(ORVELLE_HISTORY_WRITER), {root()});
    ASSERT_TRUE(writer.waitForStarted(kWaitMs));

    QByteArray printed;
    const auto lastCommitted = [&printed] {
        const auto lines = printed.split('\n');
        return lines.size() >= 2 ? lines[lines.size() - 2].toInt() : 0;  // the piece after the last \n is partial
    };
    while (lastCommitted() < 300 && writer.waitForReadyRead(kWaitMs)) printed += writer.readAllStandardOutput();
    ASSERT_GE(lastCommitted(), 300) << writer.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(kWaitMs));
    printed += writer.readAllStandardOutput();
    const int committed = lastCommitted();

    HistoryStore& reopened = store();
    EXPECT_THAT(QDir(databaseFolder()).entryList({"*corrupt*"}), IsEmpty());
    QSet<QString> sources;
    for (const auto& path : reopened.relinkPathBox.getAll()) sources.insert(path.src.value_or(QString()));
    for (int i = 1; i <= committed; ++i)
        ASSERT_TRUE(sources.contains(QStringLiteral("/burst/%1").arg(i))) << i << " of " << committed;
    EXPECT_LE(sources.size(), committed + 1);  // at most the save in flight on top

    // Each save with its cap check is one transaction: never 16 records, never a gap at the top.
    const auto links = reopened.createdLinks();
    ASSERT_EQ(links.size(), 15);
    const int newest = links.front().createdLink->section('=', -1).toInt();
    EXPECT_TRUE(newest == committed || newest == committed + 1) << newest;
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(links[i].createdLink, QStringLiteral("https://orvelle.app/link?f=%1").arg(newest - i));
}

}  // namespace
}  // namespace orvelle
