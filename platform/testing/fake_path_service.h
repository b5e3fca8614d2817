#pragma once

#include "platform/path_service.h"

namespace orvelle::platform::testing {

// Points every folder of the application at a folder the test owns.
class FakePathService : public PathService {
public:
    explicit FakePathService(QString root) : root_(std::move(root)) {}

    QString supportFolder() const override { return root_ + QStringLiteral("/support"); }
    QString libraryFolder() const override { return root_ + QStringLiteral("/home/Library"); }
    QString homeFolder() const override { return root_ + QStringLiteral("/home"); }

private:
    QString root_;
};

}  // namespace orvelle::platform::testing
