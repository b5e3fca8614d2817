#include "service_registry.h"

namespace orvelle::platform {

ServiceRegistry& ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::clear()
{
    std::lock_guard lock(mutex_);
    services_.clear();
}

}  // namespace orvelle::platform
