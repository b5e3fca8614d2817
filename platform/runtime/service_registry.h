#pragma once

#include <functional>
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
        const std::type_index type(typeid(Service));
        makers_.erase(type);
        services_[type] = std::move(service);
    }

    // A service made when it is first looked up, for one whose code a run loads only when it
    // needs it. A factory that returns null leaves the service missing.
    template <class Service>
    void setMadeOnFirstUse(std::function<std::shared_ptr<Service>()> make)
    {
        std::lock_guard lock(mutex_);
        const std::type_index type(typeid(Service));
        services_.erase(type);
        makers_[type] = [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
    }

    // The registered service, or nullptr.
    template <class Service>
    std::shared_ptr<Service> find() const
    {
        return std::static_pointer_cast<Service>(find(std::type_index(typeid(Service))));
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
    std::shared_ptr<void> find(std::type_index type) const;

    // Recursive: a factory may look up the services its product needs.
    mutable std::recursive_mutex mutex_;
    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    mutable std::unordered_map<std::type_index, std::function<std::shared_ptr<void>()>> makers_;
};

template <class Service>
std::shared_ptr<Service> service()
{
    return ServiceRegistry::instance().get<Service>();
}

}  // namespace orvelle::platform
