// Reading and writing the records of one entity.
#include "object_database.h"
#include "object_database_sql.h"

#include <QSqlQuery>

namespace orvelle {

using sql::quoted;

namespace {

// The value as SQLite should store it for the property's type.
QVariant bindable(const Record& record, const SchemaProperty& property)
{
    const auto it = record.constFind(property.id);
    if (it == record.cend())
        return QVariant();
    switch (property.type) {
        case PropertyType::Bool:
            return QVariant(it->toBool() ? 1 : 0);
        case PropertyType::Long:
        case PropertyType::Date:
            return QVariant(it->toLongLong());
        case PropertyType::String:
            return *it;
    }
    return *it;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Boxes

QString BoxBase::column(int propertyId) const
{
    const auto* property = entity_.property(propertyId);
    Q_ASSERT(property);
    return quoted(property->name);
}

qint64 BoxBase::putRecord(Record record)
{
    const qint64 id = record.value(1, qint64(0)).toLongLong();
    QStringList columns;
    QVariantList values;
    for (const auto& property : entity_.properties) {
        if ((property.flags & PropertyFlags::Id) && id == 0)
            continue;  // the database assigns it
        columns << quoted(property.name);
        values << bindable(record, property);
    }
    const QString placeholders = QStringLiteral("?, ").repeated(values.size()).chopped(2);
    // A put with an id replaces that record, or stores it under that id when it is gone.
    const QString verb = id == 0 ? QStringLiteral("INSERT") : QStringLiteral("INSERT OR REPLACE");
    const QString sql = QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                            .arg(verb, quoted(entity_.name), columns.join(QLatin1String(", ")), placeholders);
    auto query = database_.change(sql, values);
    return id == 0 ? query.lastInsertId().toLongLong() : id;
}

namespace {

Record readRow(ObjectDatabase::Statement& query, const SchemaEntity& entity)
{
    Record record;
    int column = 0;
    for (const auto& property : entity.properties) {
        if (!query.isNull(column))
            record.insert(property.id, query.value(column));
        ++column;
    }
    return record;
}

QString selectList(const SchemaEntity& entity)
{
    QStringList columns;
    for (const auto& property : entity.properties) columns << quoted(property.name);
    return columns.join(QLatin1String(", "));
}

}  // namespace

std::optional<Record> BoxBase::getRecord(qint64 id) const
{
    auto query = database_.run(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"id\" = ?").arg(selectList(entity_), quoted(entity_.name)), {id});
    if (!query.next())
        return std::nullopt;
    return readRow(query, entity_);
}

std::vector<Record> BoxBase::findRecords(const std::optional<QueryCondition>& condition,
                                         const std::vector<QueryOrder>& order, std::optional<int> limit) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(entity_), quoted(entity_.name));
    QVariantList values;
    if (condition) {
        // Exact, case-sensitive comparison; "not equal" keeps records whose value is null.
        const auto op = condition->op == QueryCondition::Op::Equal ? QLatin1String(" = ?") : QLatin1String(" IS NOT ?");
        sql += QLatin1String(" WHERE ") + column(condition->propertyId) + op;
        values << condition->value;
    }
    QStringList terms;
    for (const auto& term : order) {
        const auto* property = entity_.property(term.propertyId);
        Q_ASSERT(property);
        const QString direction = term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        // Texts are listed as people read them: letter case only breaks ties.
        if (property->type == PropertyType::String)
            terms << quoted(property->name) + QLatin1String(" COLLATE NOCASE") + direction;
        terms << quoted(property->name) + direction;
    }
    // Ties fall back to stored order, in the direction of the main order (newest first stays so).
    terms << (order.empty() || !order.front().descending ? QStringLiteral("\"id\" ASC")
                                                         : QStringLiteral("\"id\" DESC"));
    sql += QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
    if (limit) {
        sql += QLatin1String(" LIMIT ?");
        values << *limit;
    }
    auto query = database_.run(sql, values);
    std::vector<Record> records;
    while (query.next()) records.push_back(readRow(query, entity_));
    return records;
}

bool BoxBase::remove(qint64 id)
{
    auto query = database_.change(QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(quoted(entity_.name)), {id});
    return query.numRowsAffected() > 0;
}

qint64 BoxBase::count() const
{
    auto query = database_.run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(entity_.name)));
    return query.next() ? query.value(0).toLongLong() : 0;
}

}  // namespace orvelle
