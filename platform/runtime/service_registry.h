#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace orvelle::platform {

// Where the core finds its platform services. The host fills it once at start with the
// native backends; tests fill it with fakes, so the real core runs against either.
class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    template <class Service>
    void set(std::shared_ptr<Service> service)
    {
        std::lock_guard lock(mutex_);
        services_[std::type_index(typeid(Service))] = std::move(service);
    }

    // The registered service, or nullptr.
    template <class Service>
    std::shared_ptr<Service> find() const
    {
        std::lock_guard lock(mutex_);
        auto it = services_.find(std::type_index(typeid(Service)));
        return it == services_.end() ? nullptr : std::static_pointer_cast<Service>(it->second);
    }

    // The registered service; a missing one is a wiring fault of the host or the test.
    template <class Service>
    std::shared_ptr<Service> get() const
    {
        if (auto service = find<Service>())
            return service;
        throw std::logic_error(std::string("platform service not registered: ") + typeid(Service).name());
    }

    void clear();

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

template <class Service>
std::shared_ptr<Service> service()
{
    return ServiceRegistry::instance().get<Service>();
}

}  // namespace orvelle::platform
