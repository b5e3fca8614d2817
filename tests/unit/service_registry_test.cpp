#include "platform/runtime/service_registry.h"

#include <gtest/gtest.h>

namespace orvelle::platform {
namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual int id() const = 0;
};
struct NumberedGreeter : Greeter {
    explicit NumberedGreeter(int n) : n(n) {}
    int id() const override { return n; }
    int n;
};

// A service whose code is loaded only when needed is made once, on its first lookup, and a
// factory that has nothing to make (its library missing) leaves the service missing for good.
TEST(ServiceRegistryTest, AServiceMadeOnFirstUseIsMadeOnceAndOnlyWhenLookedUp)
{
    ServiceRegistry registry;
    int made = 0;
    registry.setMadeOnFirstUse<Greeter>([&made]() -> std::shared_ptr<Greeter> {
        return std::make_shared<NumberedGreeter>(++made);
    });
    EXPECT_EQ(made, 0);
    const auto first = registry.find<Greeter>();
    ASSERT_TRUE(first);
    EXPECT_EQ(registry.find<Greeter>(), first);
    EXPECT_EQ(made, 1);

    // A service set later replaces both the made one and a factory still waiting.
    registry.set<Greeter>(std::make_shared<NumberedGreeter>(7));
    EXPECT_EQ(registry.get<Greeter>()->id(), 7);
    registry.setMadeOnFirstUse<Greeter>([&made]() -> std::shared_ptr<Greeter> { return std::make_shared<NumberedGreeter>(++made); });
    registry.set<Greeter>(std::make_shared<NumberedGreeter>(8));
    EXPECT_EQ(registry.get<Greeter>()->id(), 8);
    EXPECT_EQ(made, 1);

    int asked = 0;
    registry.setMadeOnFirstUse<Greeter>([&asked]() -> std::shared_ptr<Greeter> {
        ++asked;
        return nullptr;
    });
    EXPECT_FALSE(registry.find<Greeter>());
    EXPECT_FALSE(registry.find<Greeter>());
    EXPECT_EQ(asked, 1);
    EXPECT_THROW(registry.get<Greeter>(), std::logic_error);
}

// A factory may look up what its product needs in the same registry.
TEST(ServiceRegistryTest, AFactoryMayLookUpOtherServices)
{
    ServiceRegistry registry;
    registry.set<NumberedGreeter>(std::make_shared<NumberedGreeter>(3));
    registry.setMadeOnFirstUse<Greeter>([&registry]() -> std::shared_ptr<Greeter> {
        return std::make_shared<NumberedGreeter>(registry.get<NumberedGreeter>()->id() + 1);
    });
    EXPECT_EQ(registry.get<Greeter>()->id(), 4);
}

}  // namespace
}  // namespace orvelle::platform
