#include "handover.h"

namespace orvelle::platform {

void HandOver::handOver(const QStringList& files)
{
    if (files.isEmpty())
        return;
    files_ = files;
    emit filesHandedOver(files);
}

}  // namespace orvelle::platform
