#pragma once

#include "platform/app_links.h"

namespace orvelle::platform::testing {

class FakeAppLinks : public AppLinks {
public:
    std::optional<QString> initial;
    std::optional<QString> initialLink() override { return initial; }
    void deliver(const QString& link) { emit linkReceived(link); }
};

}  // namespace orvelle::platform::testing
