#include "background.h"

#include "platform/local_file_systems.h"

#include <QThreadPool>

namespace orvelle::background {

QThreadPool* probePool()
{
    // Never destroyed: destroying a pool waits for its threads, and a hung probe would then
    // keep the process from ending.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(8);
        created->setExpiryTimeout(10000);
        return created;
    }();
    return pool;
}

bool pathAnswersAtOnce(const QString& path)
{
    return platform::isOnLocalFileSystem(path);
}

}  // namespace orvelle::background
