// Creating the schema of a new file and checking that an existing file holds exactly our model.
#include "object_database.h"
#include "object_database_sql.h"

#include <QSqlQuery>
#include <QStringList>

namespace orvelle {

using sql::CorruptDatabase;
using sql::quoted;
using sql::sqlType;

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

}  // namespace orvelle
