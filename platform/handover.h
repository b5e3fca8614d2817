#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

namespace orvelle::platform {

// What the system hands to the running application: documents and file URLs opened with it, the
// Services entry's selection, a web link, a later run's arguments. The host owns the one
// instance and registers it; the core takes the start files once at start-up and follows
// filesHandedOver from then on. Everything happens on the main thread.
class HandOver : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The files of the last hand-over: the ones the process was started with, unless more came
    // since. nullopt until the first hand-over.
    const std::optional<QStringList>& startFiles() const { return files_; }

    // A hand-over from the system, in its order: kept for startFiles and announced. Nothing
    // handed over is no hand-over, and the last list stays.
    void handOver(const QStringList& files);

signals:
    void filesHandedOver(const QStringList& files);

private:
    std::optional<QStringList> files_;
};

}  // namespace orvelle::platform
