#include "data_models.h"

namespace orvelle {
namespace {

using enum PropertyType;

const Schema kSchema{
    .entities =
        {
            {4,
             2668747671670995246,
             "RelinkedPath",
             {
                 {1, 1414718682893105851, "id", Long, PropertyFlags::Id},
                 {2, 4583826947649782588, "src", String, PropertyFlags::None},
                 {3, 3469712785003761973, "dst", String, PropertyFlags::None},
             },
             {3, 3469712785003761973}},
            {6,
             7383453590750335687,
             "CreatedLink",
             {
                 {1, 4139411925345889301, "id", Long, PropertyFlags::Id},
                 {2, 2945809628918859121, "srcPath", String, PropertyFlags::None},
                 {3, 2906214322638292078, "createdLink", String, PropertyFlags::None},
                 {4, 980417352983506961, "timestamp", Date, PropertyFlags::None},
                 {5, 2424964915138784965, "inParent", Bool, PropertyFlags::None},
             },
             {5, 2424964915138784965}},
            {7,
             7058348259125956515,
             "OpenedLink",
             {
                 {1, 1618928749853426676, "id", Long, PropertyFlags::Id},
                 {2, 1242708840144067150, "clickedLink", String, PropertyFlags::None},
                 {3, 727012072941035933, "dstPath", String, PropertyFlags::None},
                 {4, 8918347249729962528, "timestamp", Date, PropertyFlags::None},
                 {5, 1205839846296789053, "inParent", Bool, PropertyFlags::None},
             },
             {5, 1205839846296789053}},
            {8,
             1431113536243956968,
             "OpenWithFileExtension",
             {
                 {1, 8826726350716657381, "id", Long, PropertyFlags::Id},
                 {2, 6133009606592889570, "fileExtension", String, PropertyFlags::None},
             },
             {2, 6133009606592889570}},
        },
    .lastEntity = {8, 1431113536243956968},
    .lastIndex = {0, 0},
    .lastRelation = {0, 0},
};

const SchemaEntity& entityNamed(const char* name)
{
    for (const auto& entity : kSchema.entities) {
        if (qstrcmp(entity.name, name) == 0)
            return entity;
    }
    Q_UNREACHABLE();
}

// A present string is stored even when empty; Qt would bind a null QString as SQL NULL.
void putString(Record& record, int propertyId, const std::optional<QString>& value)
{
    if (value)
        record.insert(propertyId, value->isNull() ? QStringLiteral("") : *value);
}

void putDate(Record& record, int propertyId, const std::optional<QDateTime>& value)
{
    if (value && value->isValid())
        record.insert(propertyId, value->toMSecsSinceEpoch());
}

void putBool(Record& record, int propertyId, const std::optional<bool>& value)
{
    if (value)
        record.insert(propertyId, *value);
}

qint64 readId(const Record& record)
{
    return record.value(1, qint64(0)).toLongLong();
}

std::optional<QString> readString(const Record& record, int propertyId)
{
    const auto it = record.constFind(propertyId);
    if (it == record.cend())
        return std::nullopt;
    const QString text = it->toString();
    return text.isNull() ? QStringLiteral("") : text;
}

// Dates read back in local time, whatever zone they were written from.
std::optional<QDateTime> readDate(const Record& record, int propertyId)
{
    const auto it = record.constFind(propertyId);
    if (it == record.cend())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(it->toLongLong(), Qt::LocalTime);
}

std::optional<bool> readBool(const Record& record, int propertyId)
{
    const auto it = record.constFind(propertyId);
    if (it == record.cend())
        return std::nullopt;
    return it->toLongLong() != 0;
}

}  // namespace

const SchemaProperty* SchemaEntity::property(int propertyId) const
{
    for (const auto& candidate : properties) {
        if (candidate.id == propertyId)
            return &candidate;
    }
    return nullptr;
}

const Schema& schema()
{
    return kSchema;
}

const SchemaEntity& EntityDefinition<RelinkedPath>::entity()
{
    static const SchemaEntity& entity = entityNamed("RelinkedPath");
    return entity;
}

qint64 EntityDefinition<RelinkedPath>::writeRecord(const RelinkedPath& object, Record& record)
{
    record.insert(1, object.id);
    putString(record, 2, object.src);
    putString(record, 3, object.dst);
    return object.id;
}

RelinkedPath EntityDefinition<RelinkedPath>::readRecord(const Record& record)
{
    RelinkedPath object;
    object.id = readId(record);
    object.src = readString(record, 2);
    object.dst = readString(record, 3);
    return object;
}

const SchemaEntity& EntityDefinition<CreatedLink>::entity()
{
    static const SchemaEntity& entity = entityNamed("CreatedLink");
    return entity;
}

qint64 EntityDefinition<CreatedLink>::writeRecord(const CreatedLink& object, Record& record)
{
    record.insert(1, object.id);
    putString(record, 2, object.srcPath);
    putString(record, 3, object.createdLink);
    putDate(record, 4, object.timestamp);
    putBool(record, 5, object.inParent);
    return object.id;
}

CreatedLink EntityDefinition<CreatedLink>::readRecord(const Record& record)
{
    CreatedLink object;
    object.id = readId(record);
    object.srcPath = readString(record, 2);
    object.createdLink = readString(record, 3);
    object.timestamp = readDate(record, 4);
    object.inParent = readBool(record, 5);
    return object;
}

const SchemaEntity& EntityDefinition<OpenedLink>::entity()
{
    static const SchemaEntity& entity = entityNamed("OpenedLink");
    return entity;
}

qint64 EntityDefinition<OpenedLink>::writeRecord(const OpenedLink& object, Record& record)
{
    record.insert(1, object.id);
    putString(record, 2, object.clickedLink);
    putString(record, 3, object.dstPath);
    putDate(record, 4, object.timestamp);
    putBool(record, 5, object.inParent);
    return object.id;
}

OpenedLink EntityDefinition<OpenedLink>::readRecord(const Record& record)
{
    OpenedLink object;
    object.id = readId(record);
    object.clickedLink = readString(record, 2);
    object.dstPath = readString(record, 3);
    object.timestamp = readDate(record, 4);
    object.inParent = readBool(record, 5);
    return object;
}

const SchemaEntity& EntityDefinition<OpenWithFileExtension>::entity()
{
    static const SchemaEntity& entity = entityNamed("OpenWithFileExtension");
    return entity;
}

qint64 EntityDefinition<OpenWithFileExtension>::writeRecord(const OpenWithFileExtension& object, Record& record)
{
    record.insert(1, object.id);
    putString(record, 2, object.fileExtension);
    return object.id;
}

OpenWithFileExtension EntityDefinition<OpenWithFileExtension>::readRecord(const Record& record)
{
    OpenWithFileExtension object;
    object.id = readId(record);
    object.fileExtension = readString(record, 2);
    return object;
}

}  // namespace orvelle
