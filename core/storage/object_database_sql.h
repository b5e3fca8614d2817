#pragma once

// What the parts of the object store share about the SQL they write; not for use outside it.

#include "object_database.h"

#include <QString>

namespace orvelle::sql {

// The file itself is damaged, not merely unusable: it is moved aside and started afresh.
class CorruptDatabase : public StorageError {
public:
    using StorageError::StorageError;
};

// A property's or entity's name as an SQL identifier.
inline QString quoted(const char* name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

inline QString sqlType(PropertyType type)
{
    return type == PropertyType::String ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
}

}  // namespace orvelle::sql
