#include "service_registry.h"

namespace orvelle::platform {

ServiceRegistry& ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

std::shared_ptr<void> ServiceRegistry::find(std::type_index type) const
{
    std::lock_guard lock(mutex_);
    if (const auto it = services_.find(type); it != services_.end())
        return it->second;
    const auto maker = makers_.find(type);
    if (maker == makers_.end())
        return nullptr;
    // Made once: a factory that found nothing to make is not asked again.
    const std::function<std::shared_ptr<void>()> make = std::move(maker->second);
    makers_.erase(maker);
    std::shared_ptr<void> service = make();
    if (service)
        services_[type] = service;
    return service;
}

void ServiceRegistry::clear()
{
    std::lock_guard lock(mutex_);
    services_.clear();
    makers_.clear();
}

}  // namespace orvelle::platform
