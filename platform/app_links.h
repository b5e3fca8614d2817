#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvelle::platform {

// Links with the application's own URL scheme that the system hands to this process.
class AppLinks : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The link this process was opened with, if any.
    virtual std::optional<QString> initialLink() = 0;

signals:
    // A link that arrived while the process runs.
    void linkReceived(const QString& link);
};

// Desktops that pass a clicked link as the program's argument (the freedesktop scheme handler)
// have no separate initial link and no stream: each link starts a process of its own.
class ArgumentAppLinks : public AppLinks {
    Q_OBJECT

public:
    using AppLinks::AppLinks;
    std::optional<QString> initialLink() override { return std::nullopt; }
};

}  // namespace orvelle::platform
