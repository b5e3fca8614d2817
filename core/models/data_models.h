#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace orvelle {

// The persisted entities. Plain records: `id` 0 means "not stored yet"; every other field may be
// null, and null survives a round trip through the database as null.

// A link this machine created from a local path.
class CreatedLink {
public:
    qint64 id = 0;
    std::optional<QString> srcPath;
    std::optional<QString> createdLink;
    std::optional<QDateTime> timestamp;
    std::optional<bool> inParent;
};

// A link that was opened (resolved) on this machine, always in its web form.
class OpenedLink {
public:
    qint64 id = 0;
    std::optional<QString> clickedLink;
    std::optional<QString> dstPath;
    std::optional<QDateTime> timestamp;
    std::optional<bool> inParent;
};

// A local folder the user chose to stand for a folder path carried by links.
class RelinkedPath {
public:
    qint64 id = 0;
    std::optional<QString> src;
    std::optional<QString> dst;
};

// A file extension (with its leading dot) that is revealed in the file manager, never opened.
class OpenWithFileExtension {
public:
    qint64 id = 0;
    std::optional<QString> fileExtension;
};

// ---------------------------------------------------------------------------------------------
// Schema. The entity and property ids and UIDs tie the classes to the records already stored on
// users' machines; they never change. A new property gets the next id and a fresh UID.

enum class PropertyType : int {
    Bool = 1,
    Long = 6,
    String = 9,
    Date = 10,  // signed 64-bit milliseconds since the Unix epoch
};

namespace PropertyFlags {
inline constexpr int None = 0;
inline constexpr int Id = 1;
}  // namespace PropertyFlags

struct IdUid {
    int id = 0;
    qint64 uid = 0;
    bool operator==(const IdUid&) const = default;
};

struct SchemaProperty {
    int id;
    qint64 uid;
    const char* name;
    PropertyType type;
    int flags;
};

struct SchemaEntity {
    int id;
    qint64 uid;
    const char* name;
    std::vector<SchemaProperty> properties;
    IdUid lastProperty;

    const SchemaProperty* property(int propertyId) const;
};

struct Schema {
    std::vector<SchemaEntity> entities;  // in schema order
    IdUid lastEntity;
    IdUid lastIndex;
    IdUid lastRelation;
};

// The model every database of this application is opened with.
const Schema& schema();

// A stored record: the values of the non-null properties, keyed by property id. A bool is
// stored as bool, a date as its qint64 milliseconds, a string as a non-null QString.
using Record = QHash<int, QVariant>;

// How the database reads and writes one entity class. None of the entities has relations.
template <class Entity>
struct EntityDefinition;

#define ORVELLE_ENTITY_DEFINITION(Entity)                                \
    template <>                                                          \
    struct EntityDefinition<Entity> {                                    \
        static const SchemaEntity& entity();                             \
        static qint64 getId(const Entity& object) { return object.id; }  \
        static void setId(Entity& object, qint64 id) { object.id = id; } \
        /* Fills the record as stored; returns the object's id. */       \
        static qint64 writeRecord(const Entity& object, Record& record); \
        static Entity readRecord(const Record& record);                  \
    };

ORVELLE_ENTITY_DEFINITION(RelinkedPath)
ORVELLE_ENTITY_DEFINITION(CreatedLink)
ORVELLE_ENTITY_DEFINITION(OpenedLink)
ORVELLE_ENTITY_DEFINITION(OpenWithFileExtension)
#undef ORVELLE_ENTITY_DEFINITION

// ---------------------------------------------------------------------------------------------
// Query property handles: one property of one entity and the kind of value it is compared with.

template <class Entity, class Value>
struct QueryProperty {
    int propertyId;
};

struct CreatedLink_ {
    static constexpr QueryProperty<CreatedLink, QString> createdLink{3};
    static constexpr QueryProperty<CreatedLink, qint64> timestamp{4};
};

struct OpenedLink_ {
    static constexpr QueryProperty<OpenedLink, QString> clickedLink{2};
    static constexpr QueryProperty<OpenedLink, qint64> timestamp{4};
};

struct RelinkedPath_ {
    static constexpr QueryProperty<RelinkedPath, QString> src{2};
};

struct OpenWithFileExtension_ {
    static constexpr QueryProperty<OpenWithFileExtension, QString> fileExtension{2};
};

}  // namespace orvelle
