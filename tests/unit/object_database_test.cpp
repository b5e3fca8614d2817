#include "core/storage/object_database.h"
#include "file_modes.h"
#include "core/models/data_models.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeZone>

#include <gmock/gmock.h>

namespace orvelle {
namespace {

using ::testing::HasSubstr;

class ObjectDatabaseTest : public testing::TestEnvironment {
protected:
    QString folder() const { return root() + QStringLiteral("/database"); }
    QString file() const { return folder() + QStringLiteral("/orvelle.db"); }
    std::unique_ptr<ObjectDatabase> open() const { return ObjectDatabase::open(folder()); }

    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The connections opened since the test began: a test run in the same process before this
    // one may have left its own (the process-wide history store's).
    QStringList connectionsOpened() const
    {
        QStringList opened = QSqlDatabase::connectionNames();
        for (const QString& name : connectionsBefore_) opened.removeOne(name);
        return opened;
    }

private:
    const QStringList connectionsBefore_ = QSqlDatabase::connectionNames();

protected:

    // The column as SQLite holds it, to see what really went to disk.
    static QVariant rawValue(ObjectDatabase& db, const QString& table, const QString& column, qint64 id)
    {
        auto query = db.run(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(column, table), {id});
        EXPECT_TRUE(query.next());
        return query.value(0);
    }
};

TEST_F(ObjectDatabaseTest, PutInsertsUnderANewIdAndReplacesWithAStoredOne)
{
    auto db = open();
    Box<RelinkedPath> box(*db);
    RelinkedPath first{0, QStringLiteral("/a"), QStringLiteral("/local/a")};
    RelinkedPath second{0, QStringLiteral("/b"), QStringLiteral("/local/b")};
    box.put(first);
    box.put(second);
    EXPECT_GT(first.id, 0);
    EXPECT_GT(second.id, first.id);

    first.dst = QStringLiteral("/elsewhere");
    EXPECT_EQ(box.put(first), first.id);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.get(first.id)->dst, QStringLiteral("/elsewhere"));
    EXPECT_EQ(box.get(second.id)->dst, QStringLiteral("/local/b"));
}

TEST_F(ObjectDatabaseTest, NullStaysNullAndEmptyOrFalseStayValues)
{
    auto db = open();
    Box<CreatedLink> created(*db);
    Box<OpenedLink> opened(*db);
    Box<RelinkedPath> relinked(*db);
    Box<OpenWithFileExtension> extensions(*db);

    CreatedLink nullCreated;
    OpenedLink nullOpened;
    RelinkedPath nullRelinked;
    OpenWithFileExtension nullExtension;
    created.put(nullCreated);
    opened.put(nullOpened);
    relinked.put(nullRelinked);
    extensions.put(nullExtension);

    const auto c = created.get(nullCreated.id).value();
    EXPECT_EQ(c.id, nullCreated.id);
    EXPECT_FALSE(c.srcPath || c.createdLink || c.timestamp || c.inParent);
    const auto o = opened.get(nullOpened.id).value();
    EXPECT_FALSE(o.clickedLink || o.dstPath || o.timestamp || o.inParent);
    const auto r = relinked.get(nullRelinked.id).value();
    EXPECT_FALSE(r.src || r.dst);
    EXPECT_FALSE(extensions.get(nullExtension.id)->fileExtension);
    // Stored as SQL NULL, so other readers of the file see null as well.
    EXPECT_TRUE(rawValue(*db, "CreatedLink", "srcPath", c.id).isNull());
    EXPECT_TRUE(rawValue(*db, "OpenedLink", "inParent", o.id).isNull());

    // Empty texts, including Qt's null-but-present string, and false are values, not null.
    CreatedLink empty{0, QString(), QStringLiteral(""), QDateTime::fromMSecsSinceEpoch(0), false};
    created.put(empty);
    const auto e = created.get(empty.id).value();
    ASSERT_TRUE(e.srcPath && e.createdLink && e.timestamp && e.inParent);
    EXPECT_TRUE(e.srcPath->isEmpty());
    EXPECT_TRUE(e.createdLink->isEmpty());
    EXPECT_EQ(e.timestamp->toMSecsSinceEpoch(), 0);
    EXPECT_FALSE(*e.inParent);
    EXPECT_EQ(rawValue(*db, "CreatedLink", "inParent", e.id), QVariant(0));
    OpenedLink yes{0, QStringLiteral("l"), QStringLiteral("ü/ß 😀"), std::nullopt, true};
    opened.put(yes);
    EXPECT_EQ(opened.get(yes.id)->inParent, true);
    EXPECT_EQ(opened.get(yes.id)->dstPath, QStringLiteral("ü/ß 😀"));
    EXPECT_EQ(rawValue(*db, "OpenedLink", "inParent", yes.id), QVariant(1));
}

TEST_F(ObjectDatabaseTest, TimestampsAreMillisecondsAndReadBackInLocalTime)
{
    auto db = open();
    Box<OpenedLink> box(*db);
    // Written from another zone: the instant is kept, the reading is local.
    const QDateTime noon(QDate(2024, 3, 7), QTime(12, 0, 0, 123), QTimeZone(5 * 3600));
    OpenedLink link{0, QStringLiteral("l"), std::nullopt, noon, std::nullopt};
    box.put(link);

    EXPECT_EQ(rawValue(*db, "OpenedLink", "timestamp", link.id).toLongLong(), noon.toMSecsSinceEpoch());
    const QDateTime read = box.get(link.id)->timestamp.value();
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read, noon);
    EXPECT_EQ(read.time().msec(), 123);

    // A time taken from a microsecond clock keeps only whole milliseconds (truncated, not rounded).
    const qint64 micros = 1'709'812'800'123'999;
    link.id = 0;
    link.timestamp = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    box.put(link);
    EXPECT_EQ(box.get(link.id)->timestamp->toMSecsSinceEpoch(), 1'709'812'800'123);
}

TEST_F(ObjectDatabaseTest, IdsAreNeverReused)
{
    qint64 highest = 0;
    {
        auto db = open();
        Box<CreatedLink> box(*db);
        for (int i = 0; i < 3; ++i) {
            CreatedLink link;
            highest = box.put(link);
        }
        box.remove(highest);
        box.remove(highest - 1);
        CreatedLink next;
        EXPECT_EQ(box.put(next), highest + 1);
        highest = next.id;
        box.remove(highest);
    }
    // Nor after the file was closed and opened again.
    auto db = open();
    Box<CreatedLink> box(*db);
    CreatedLink later;
    EXPECT_EQ(box.put(later), highest + 1);
    EXPECT_FALSE(box.remove(highest));
}

TEST_F(ObjectDatabaseTest, AnUnknownModelIsRefusedAndLeftInPlace)
{
    const struct {
        const char* name;
        const char* tamper;
        const char* error;
    } cases[] = {
        {"changed property UID", "UPDATE ModelProperty SET uid = 42 WHERE entityId = 6 AND id = 3",
         "does not match this version"},
        {"extra property", "INSERT INTO ModelProperty VALUES (6, 6, 99, 'later', 9, 0)", "unknown [property 6.6"},
        {"newer format", "PRAGMA user_version = 99", "newer version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        open()->run(QString::fromLatin1(c.tamper));
        try {
            open();
            ADD_FAILURE() << "opened a file with an unknown model";
        } catch (const StorageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.error));
        }
        EXPECT_TRUE(QFile::exists(file()));
        EXPECT_THAT(folderEntries().filter(QStringLiteral("corrupt")), ::testing::IsEmpty());
    }
}

TEST_F(ObjectDatabaseTest, AKeptStatementServesANestedUseAndHoldsNoOldStateOnceDone)
{
    auto db = open();
    Box<RelinkedPath> box(*db);
    for (const char* src : {"/a", "/b"}) {
        RelinkedPath path{0, QString::fromLatin1(src), QStringLiteral("/x")};
        box.put(path);
    }
    const QString select = QStringLiteral("SELECT \"src\" FROM \"RelinkedPath\" ORDER BY \"id\"");
    QStringList pairs;
    {
        auto outer = db->run(select);
        while (outer.next()) {
            // The same text while the first is still being read.
            auto inner = db->run(select);
            while (inner.next()) pairs << outer.value(0).toString() + inner.value(0).toString();
        }
    }
    EXPECT_EQ(pairs, (QStringList{"/a/a", "/a/b", "/b/a", "/b/b"}));

    // A commit of another connection is seen by the next read, whatever was read before.
    {
        auto read = db->run(select);
        ASSERT_TRUE(read.next());
    }
    {
        auto other = open();
        RelinkedPath path{0, QStringLiteral("/c"), QStringLiteral("/x")};
        Box<RelinkedPath>(*other).put(path);
    }
    // A statement left open mid-read would have kept this connection on the state before it.
    EXPECT_EQ(box.count(), 3);
}

// Headless runs each open the database, write a record and close it. The write-ahead log they
// keep for the next run must stay bounded: every start reads the whole log back before its first
// statement, so a log that kept growing would slow every run down a little more.
TEST_F(ObjectDatabaseTest, TheWriteAheadLogKeptBetweenRunsStaysBounded)
{
    constexpr int kRuns = 60;
    qint64 largest = 0;
    bool kept = false;
    for (int run = 0; run < kRuns; ++run) {
        {
            auto db = open();
            RelinkedPath path{0, QStringLiteral("/run/%1/").arg(run) + QString(500, 'x'), QStringLiteral("/b")};
            Box<RelinkedPath>(*db).put(path);
        }
        const qint64 size = QFileInfo(file() + "-wal").size();
        largest = std::max(largest, size);
        kept = kept || size > 0;
    }
    // Kept for the next run to append to, and emptied once past its bound: one run's pages more.
    EXPECT_TRUE(kept);
    EXPECT_LE(largest, ObjectDatabase::kKeptLogBytes + 64 * 1024);
    auto db = open();
    EXPECT_EQ(Box<RelinkedPath>(*db).count(), kRuns);
}

TEST_F(ObjectDatabaseTest, ACorruptFileIsMovedAsideAndAFreshOneStarted)
{
    const auto damagePage = [this] {
        {
            auto db = open();
            Box<RelinkedPath> box(*db);
            QList<RelinkedPath> paths;
            for (int i = 0; i < 300; ++i)
                paths.push_back({0, QStringLiteral("/src/%1/").arg(i) + QString(100, 'x'), QStringLiteral("/dst")});
            box.putMany(paths);
        }
        // The write-ahead log kept between runs still holds the pages just written, and SQLite
        // would read them from there: the damage is to a file whose log is gone.
        QFile::remove(file() + "-wal");
        QFile::remove(file() + "-shm");
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        ASSERT_GT(pages, 4);
        f.seek((pages - 2) * 4096);
        f.write(QByteArray(4096, '\xa5'));
    };
    const auto garbage = [this] { writeFile(file(), QByteArray("this is no database, just text\n").repeated(200)); };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"not a database", garbage},
        {"damaged page", damagePage},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        QDir(folder()).removeRecursively();
        damage();
        const QByteArray damaged = readFile(file());

        ::testing::internal::CaptureStdout();
        auto db = open();
        const std::string printed = ::testing::internal::GetCapturedStdout();

        Box<RelinkedPath> box(*db);
        EXPECT_EQ(box.count(), 0);
        RelinkedPath path{0, QStringLiteral("/new"), QStringLiteral("/x")};
        box.put(path);
        EXPECT_EQ(box.get(path.id)->src, QStringLiteral("/new"));

        const QStringList aside = folderEntries().filter(QRegularExpression(R"(^orvelle-corrupt-\d{8}-\d{6}\.db$)"));
        ASSERT_EQ(aside.size(), 1) << folderEntries().join(' ').toStdString();
        EXPECT_EQ(readFile(folder() + '/' + aside.front()), damaged);
        EXPECT_THAT(printed, HasSubstr("[E] Database file " + file().toStdString() + " is corrupt"));
        EXPECT_THAT(printed, HasSubstr(aside.front().toStdString()));
    }
}

// The history lists every path the user turned into a link or opened.
TEST_F(ObjectDatabaseTest, TheDatabaseAndItsLogAreReadableByTheUserAlone)
{
    const testing::ScopedUmask permissive(022);
    const QStringList files{"orvelle.db", "orvelle.db-shm", "orvelle.db-wal"};
    for (const bool earlierVersion : {false, true}) {
        SCOPED_TRACE(earlierVersion ? "left open to everyone by an earlier version" : "first run");
        QDir(folder()).removeRecursively();
        if (earlierVersion) {
            {
                auto db = open();
                RelinkedPath path{0, QStringLiteral("/earlier"), QStringLiteral("/x")};
                Box<RelinkedPath>(*db).put(path);
            }
            ASSERT_TRUE(testing::setMode(folder(), 0755));
            for (const QString& name : folderEntries()) ASSERT_TRUE(testing::setMode(folder() + '/' + name, 0644));
        }
        auto db = open();
        RelinkedPath path{0, QStringLiteral("/a"), QStringLiteral("/x")};
        Box<RelinkedPath>(*db).put(path);

        EXPECT_EQ(testing::modeOf(folder()), 0700);
        // Looked at while the database is open, when its log and the log's index are there.
        EXPECT_EQ(folderEntries(), files);
        for (const QString& name : files) EXPECT_EQ(testing::modeOf(folder() + '/' + name), 0600) << name.toStdString();
    }
}

TEST_F(ObjectDatabaseTest, AnUnusableFolderFailsWithoutTouchingAnything)
{
    writeFile(folder(), "a file where the folder belongs");
    EXPECT_THROW(open(), StorageError);
    EXPECT_EQ(readFile(folder()), "a file where the folder belongs");
}

TEST_F(ObjectDatabaseTest, ErrorsCarrySqlitesMessage)
{
    auto db = open();
    Box<OpenedLink> box(*db);
    db->run(QStringLiteral("DROP TABLE OpenedLink"));
    try {
        box.count();
        ADD_FAILURE() << "no error";
    } catch (const StorageError& error) {
        EXPECT_THAT(error.what(), HasSubstr("no such table: OpenedLink"));
    }
}

// A text that looks like SQL is stored as text and matched literally.
TEST_F(ObjectDatabaseTest, ValuesNeverBecomeSql)
{
    auto db = open();
    Box<CreatedLink> box(*db);
    const QString hostile = QStringLiteral("x'); DROP TABLE CreatedLink; --");
    CreatedLink link{0, hostile, hostile, std::nullopt, std::nullopt};
    box.put(link);
    const auto found = box.query().equals(CreatedLink_::createdLink, hostile).find();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().srcPath, hostile);
    EXPECT_TRUE(box.query().equals(CreatedLink_::createdLink, QStringLiteral("x' OR '1'='1")).find().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Opening on a thread of its own, as the start-up does while the application object is built.

TEST_F(ObjectDatabaseTest, ADatabaseOpenedAheadBelongsToTheThreadThatAskedForIt)
{
    {
        auto db = open();
        RelinkedPath kept{0, QStringLiteral("/kept"), QStringLiteral("/dst")};
        Box<RelinkedPath>(*db).put(kept);
    }
    const std::pair<const char*, QString> cases[] = {
        {"existing file", folder()},
        {"first run", root() + QStringLiteral("/fresh/database")},
    };
    for (const auto& [name, where] : cases) {
        SCOPED_TRACE(name);
        const qint64 before = where == folder() ? 1 : 0;
        DatabaseOpening opening(where);
        EXPECT_EQ(opening.folder(), where);
        opening.release();
        auto db = opening.take();
        // Nothing to take would mean SQLite's driver did not load from this Qt's plug-in file.
        ASSERT_NE(db, nullptr);

        Box<RelinkedPath> box(*db);
        EXPECT_EQ(box.count(), before);
        RelinkedPath added{0, QStringLiteral("/added"), QStringLiteral("/dst")};
        box.put(added);
        EXPECT_EQ(box.count(), before + 1);
        // Qt hands a connection out only to the thread its driver belongs to.
        ASSERT_EQ(connectionsOpened().size(), 1);
        EXPECT_TRUE(QSqlDatabase::database(connectionsOpened().front(), false).isValid());
    }
    // Opened on its own thread it keeps its write-ahead log too: SQLite's call was found.
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/fresh/database/orvelle.db-wal")));
    // What the opening created is a database the regular open accepts.
    auto fresh = ObjectDatabase::open(root() + QStringLiteral("/fresh/database"));
    EXPECT_EQ(Box<RelinkedPath>(*fresh).count(), 1);
}

TEST_F(ObjectDatabaseTest, AFileThatDoesNotOpenAheadIsLeftForTheRegularOpen)
{
    writeFile(file(), QByteArray("this is no database, just text\n").repeated(200));
    const QByteArray damaged = readFile(file());

    ::testing::internal::CaptureStdout();
    {
        DatabaseOpening opening(folder());
        EXPECT_EQ(opening.take(), nullptr);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile(file()), damaged);
    EXPECT_THAT(folderEntries(), ::testing::ElementsAre(QStringLiteral("orvelle.db")));
    EXPECT_TRUE(connectionsOpened().isEmpty());

    // The regular open repairs and reports it as ever.
    ::testing::internal::CaptureStdout();
    auto db = open();
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("is corrupt"));
}

TEST_F(ObjectDatabaseTest, ADatabaseOpenedAheadThatNobodyTakesIsClosed)
{
    {
        DatabaseOpening opening(folder());
    }
    {
        DatabaseOpening opening(folder());
        opening.release();
    }
    EXPECT_TRUE(connectionsOpened().isEmpty());
    auto db = open();
    RelinkedPath path{0, QStringLiteral("/a"), QStringLiteral("/b")};
    EXPECT_GT(Box<RelinkedPath>(*db).put(path), 0);
}

}  // namespace
}  // namespace orvelle
