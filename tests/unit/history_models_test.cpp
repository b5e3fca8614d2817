// The history's models against a real store on a temporary database: what their views are told
// as the store changes, checked for consistency by Qt's own model tester.
#include "core/storage/history_models.h"
#include "platform_fixture.h"
#include "core/storage/history_store.h"
#include "core/storage/object_database.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QTest>

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace orvelle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kWaitMs = 10'000;

// What a view hears from the model, in order, as short texts.
class ViewRecord : public QObject {
public:
    explicit ViewRecord(HistoryListModel& model) : model_(model), tester_(&model, Tester::FailureReportingMode::Fatal)
    {
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("insert %1-%2").arg(first).arg(last);
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("remove %1-%2").arg(first).arg(last);
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                    heard << QStringLiteral("move %1 before %2").arg(first).arg(to);
                });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    QStringList names;
                    for (int role : roles) {
                        if (role != Qt::DisplayRole)
                            names << QString::fromLatin1(model_.roleNames().value(role));
                    }
                    heard << QStringLiteral("change %1-%2 %3")
                                 .arg(from.row())
                                 .arg(to.row())
                                 .arg(names.join(QLatin1Char(',')));
                });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { heard << QStringLiteral("reset"); });
        connect(&model, &HistoryListModel::statusChanged, this, [this] { heard << QStringLiteral("status"); });
    }

    QStringList heard;

private:
    using Tester = QAbstractItemModelTester;
    HistoryListModel& model_;
    Tester tester_;
};

// The column of one role, top to bottom; an absent value reads "<none>".
QStringList column(const HistoryListModel& model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant value = model.index(row).data(role);
        values << (value.isValid() ? value.toString() : QStringLiteral("<none>"));
    }
    return values;
}

class HistoryModelsTest : public testing::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        store = std::make_unique<HistoryStore>(ObjectDatabase::open(folder()));
    }
    void TearDown() override
    {
        store.reset();
        PlatformTest::TearDown();
    }

    QString folder() const { return root() + QStringLiteral("/database"); }

    static CreatedLink created(const QString& path, qint64 minute, std::optional<bool> inParent = false)
    {
        return {0, path, QStringLiteral("https://orvelle.app/link?f=") + path.section(QLatin1Char('/'), -1),
                QDateTime::fromSecsSinceEpoch(1'700'000'000 + 60 * minute), inParent};
    }

    // Until the model has heard as much as expected; deliveries come on the event loop.
    static bool heardAtLeast(const ViewRecord& record, qsizetype count)
    {
        return QTest::qWaitFor([&] { return record.heard.size() >= count; }, kWaitMs);
    }

    std::unique_ptr<HistoryStore> store;
};

TEST_F(HistoryModelsTest, EachModelHoldsItsListInTheStoresOrderAsSoonAsItIsMade)
{
    store->saveCreatedLink(created(QStringLiteral("/home/u/old.txt"), 1));
    store->saveCreatedLink(created(QStringLiteral("/home/u/new.txt"), 2, std::nullopt));
    store->saveOpenedLink(OpenedLink{0, QStringLiteral("https://orvelle.app/link?f=got"), QStringLiteral("/home/u/got"),
                                     QDateTime::currentDateTime(), true});
    store->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/a/source"), std::nullopt});
    store->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/b/source"), QStringLiteral("")});
    store->getOpenWithFileExtensions();

    const struct {
        const char* name;
        std::function<std::unique_ptr<HistoryListModel>()> make;
        int role;
        QStringList column;
    } cases[] = {
        {"created links, newest first",
         [&] { return std::make_unique<CreatedLinksModel>(*store); },
         LinkHistoryModel::LocalPathRole,
         {"/home/u/new.txt", "/home/u/old.txt"}},
        {"the folder flag, absent in old records",
         [&] { return std::make_unique<CreatedLinksModel>(*store); },
         LinkHistoryModel::InParentRole,
         {"<none>", "false"}},
        {"the link of an opened link is the one clicked",
         [&] { return std::make_unique<OpenedLinksModel>(*store); },
         LinkHistoryModel::LinkRole,
         {"https://orvelle.app/link?f=got"}},
        {"the local path of an opened link is where it led",
         [&] { return std::make_unique<OpenedLinksModel>(*store); },
         LinkHistoryModel::LocalPathRole,
         {"/home/u/got"}},
        {"relinked paths by source, descending",
         [&] { return std::make_unique<RelinkedPathsModel>(*store); },
         RelinkedPathsModel::SourceRole,
         {"/b/source", "/a/source"}},
        {"an empty target is not a missing one",
         [&] { return std::make_unique<RelinkedPathsModel>(*store); },
         RelinkedPathsModel::TargetRole,
         {"", "<none>"}},
        {"the seeded extensions in their text's order",
         [&] { return std::make_unique<OpenWithFileExtensionsModel>(*store); },
         OpenWithFileExtensionsModel::FileExtensionRole,
         {".apk", ".app", ".bin", ".cab", ".csh", ".dmg", ".ex_", ".ipa", ".ksh", ".osx", ".sh", ".u3p", ".workflow",
          ".ws"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = c.make();
        ViewRecord record(*model);
        EXPECT_TRUE(model->hasList());
        EXPECT_FALSE(model->error().has_value());
        EXPECT_EQ(column(*model, c.role), c.column);
        EXPECT_EQ(column(*model, Qt::DisplayRole), column(*model, HistoryListModel::IdRole + 1));
        for (int row = 0; row < model->rowCount(); ++row) EXPECT_EQ(model->rowOf(model->idAt(row)), row);
    }
}

// Each step is committed, then the model is watched until it has heard what it should; the rows
// are then those of the store. A row that did not change is never touched.
TEST_F(HistoryModelsTest, AViewHearsOnlyWhichRowsCameWentMovedOrShowSomethingElse)
{
    const QDateTime later = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    for (int minute = 0; minute < 4; ++minute)
        store->saveCreatedLink(created(QStringLiteral("/f%1").arg(minute), minute));
    CreatedLinksModel model(*store);
    ASSERT_EQ(column(model, LinkHistoryModel::LocalPathRole), (QStringList{"/f3", "/f2", "/f1", "/f0"}));
    ViewRecord record(model);
    HistoryStore otherProcess(ObjectDatabase::open(folder()));

    const struct {
        const char* name;
        std::function<void()> change;
        QStringList heard;
        QStringList rows;
    } steps[] = {
        {"a new link goes on top",
         [&] { store->saveCreatedLink(created(QStringLiteral("/f4"), 4)); },
         {"insert 0-0"},
         {"/f4", "/f3", "/f2", "/f1", "/f0"}},
        {"a deleted one goes",
         [&] { store->removeCreatedLink(store->createdLinks().at(2).id); },
         {"remove 2-2"},
         {"/f4", "/f3", "/f1", "/f0"}},
        {"a link made again moves to the top with its new path",
         [&] {
             CreatedLink again = created(QStringLiteral("/moved"), 0);
             again.createdLink = QStringLiteral("https://orvelle.app/link?f=f1");
             again.timestamp = later;
             store->saveCreatedLink(again);
         },
         {"move 2 before 0", "change 0-0 localPath"},
         {"/moved", "/f4", "/f3", "/f0"}},
        {"saved again with nothing shown changed, only a later time",
         [&] {
             CreatedLink same = created(QStringLiteral("/moved"), 0);
             same.createdLink = QStringLiteral("https://orvelle.app/link?f=f1");
             same.timestamp = later.addSecs(60);
             store->saveCreatedLink(same);
             // Something to wait for: the delivery that brings both.
             store->saveCreatedLink(created(QStringLiteral("/f5"), 100'000'000));
         },
         {"insert 0-0"},
         {"/f5", "/moved", "/f4", "/f3", "/f0"}},
        {"several commits in one turn arrive as one list",
         [&] {
             store->removeCreatedLink(store->createdLinks().at(1).id);
             store->removeCreatedLink(store->createdLinks().at(1).id);
             store->saveCreatedLink(created(QStringLiteral("/f6"), 100'000'001, true));
         },
         {"remove 1-2", "insert 0-0"},
         {"/f6", "/f5", "/f3", "/f0"}},
        {"a value gone from a record in another process",
         [&] {
             CreatedLink f3 = otherProcess.createdLinks().at(2);
             f3.inParent.reset();
             otherProcess.createdLinkBox.put(f3);
         },
         {"change 2-2 inParent"},
         {"/f6", "/f5", "/f3", "/f0"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        record.heard.clear();
        step.change();
        ASSERT_TRUE(heardAtLeast(record, step.heard.size())) << record.heard.join(" | ").toStdString();
        // Anything more would have come with the same delivery.
        QCoreApplication::processEvents();
        EXPECT_EQ(record.heard, step.heard);
        EXPECT_EQ(column(model, LinkHistoryModel::LocalPathRole), step.rows);
        QStringList stored;
        for (const CreatedLink& link : store->createdLinks()) stored << link.srcPath.value_or(QString());
        EXPECT_EQ(stored, step.rows);
    }
    EXPECT_EQ(model.index(2).data(LinkHistoryModel::InParentRole), QVariant());
}

TEST_F(HistoryModelsTest, ATargetChangedInPlaceIsOneChangedRowAndAnEmptyTextDiffersFromNone)
{
    RelinkedPath entry{0, QStringLiteral("/m/source"), std::nullopt};
    store->saveRelinkedPath(entry);
    store->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/z/source"), QStringLiteral("/here/z")});
    RelinkedPathsModel model(*store);
    ViewRecord record(model);

    for (const std::optional<QString>& target :
         {std::optional<QString>(QStringLiteral("")), std::optional<QString>(QStringLiteral("/here/m"))}) {
        record.heard.clear();
        entry.dst = target;
        store->saveRelinkedPath(entry);
        ASSERT_TRUE(heardAtLeast(record, 1));
        EXPECT_THAT(record.heard, ElementsAre("change 1-1 dst"));
        EXPECT_EQ(model.index(1).data(RelinkedPathsModel::TargetRole), QVariant(*target));
    }

    // A source between the two goes between them.
    record.heard.clear();
    store->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/p/source"), QStringLiteral("/here/p")});
    ASSERT_TRUE(heardAtLeast(record, 1));
    EXPECT_THAT(record.heard, ElementsAre("insert 1-1"));
}

TEST_F(HistoryModelsTest, AListThatCannotBeReadIsAnErrorUntilItCanWhileTheRowsStay)
{
    store->saveCreatedLink(created(QStringLiteral("/kept"), 1));
    CreatedLinksModel model(*store);
    ViewRecord record(model);

    store->saveCreatedLink(created(QStringLiteral("/later"), 2));
    store->database().change(QStringLiteral("ALTER TABLE CreatedLink RENAME TO Elsewhere"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.error().has_value(); }, kWaitMs));
    EXPECT_THAT(model.error()->toStdString(), HasSubstr("CreatedLink"));
    EXPECT_THAT(record.heard, ElementsAre("status"));
    EXPECT_EQ(column(model, LinkHistoryModel::LocalPathRole), QStringList{"/kept"});
    EXPECT_TRUE(model.hasList());

    // Readable again without a further commit: the store looks by itself.
    store->database().change(QStringLiteral("ALTER TABLE Elsewhere RENAME TO CreatedLink"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.error().has_value(); }, kWaitMs));
    EXPECT_THAT(record.heard, ElementsAre("status", "insert 0-0", "status"));
    EXPECT_EQ(column(model, LinkHistoryModel::LocalPathRole), (QStringList{"/later", "/kept"}));
}

TEST_F(HistoryModelsTest, AFirstReadThatFailsLeavesNoListAndIsReportedUnderTheStreamsName)
{
    store->database().change(QStringLiteral("ALTER TABLE RelinkedPath RENAME TO Elsewhere"));
    RelinkedPathsModel model(*store);
    ViewRecord record(model);
    EXPECT_FALSE(model.hasList());
    ASSERT_TRUE(model.error().has_value());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_THAT(logText().toStdString(), HasSubstr("Error in getRelinkedPathsStreamed with "));

    store->database().change(QStringLiteral("ALTER TABLE Elsewhere RENAME TO RelinkedPath"));
    store->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/s"), QStringLiteral("/d")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasList(); }, kWaitMs));
    EXPECT_FALSE(model.error().has_value());
    EXPECT_THAT(record.heard, ElementsAre("insert 0-0", "status"));
}

TEST_F(HistoryModelsTest, AnExtensionAddedOrDeletedIsOneRowInItsPlace)
{
    store->getOpenWithFileExtensions();
    OpenWithFileExtensionsModel model(*store);
    ViewRecord record(model);
    const QStringList seeded = column(model, OpenWithFileExtensionsModel::FileExtensionRole);

    store->saveOpenWithFileExtension(OpenWithFileExtension{0, QStringLiteral("dll")});
    ASSERT_TRUE(heardAtLeast(record, 1));
    EXPECT_THAT(record.heard, ElementsAre(QStringLiteral("insert %1-%1").arg(seeded.indexOf(".dmg"))));

    record.heard.clear();
    store->removeOpenWithFileExtension(model.idAt(0));
    ASSERT_TRUE(heardAtLeast(record, 1));
    EXPECT_THAT(record.heard, ElementsAre("remove 0-0"));
    EXPECT_FALSE(column(model, OpenWithFileExtensionsModel::FileExtensionRole).contains(seeded.first()));
}

}  // namespace
}  // namespace orvelle
