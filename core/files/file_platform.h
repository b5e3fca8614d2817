#pragma once

// What the Mac's and the Linux desktop's file actions share.

#include "file_actions.h"
#include "platform/file_picker.h"
#include "platform/process_runner.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace orvelle::file {

// Asks the user for the application to open the path with, among the files with that extension
// in that folder; none when nothing was picked (logged).
QCoro::Task<std::optional<QString>> pickApplication(std::shared_ptr<platform::FilePicker> picker, QString path,
                                                    QString folder, QString extension);

// What the system's file opener answered, from how `program` ended: done when it launched,
// otherwise why not, with what it wrote on its error output.
OpenerAnswer openerAnswer(const QString& program, const platform::ProcessResult& result, bool launched);

// A relative path that begins with "-" would be read as an option by "open" and "xdg-open".
QString asArgument(const QString& path);

// Programs, scripts and installers on any desktop, and the Mac's own: links travel between the
// two systems, so a Linux desktop blocks the Mac's programs too.
QStringList executableExtensions();
QStringList macExecutableExtensions();

// The service the source gives; a missing one is a wiring fault of the host or the test.
template <class Service>
std::shared_ptr<Service> required(const ServiceSource<Service>& source)
{
    std::shared_ptr<Service> service = source ? source() : nullptr;
    if (!service)
        throw std::logic_error(std::string("platform service not registered: ") + typeid(Service).name());
    return service;
}

}  // namespace orvelle::file
