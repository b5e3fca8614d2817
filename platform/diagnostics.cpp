#include "diagnostics.h"

#include <QDebug>

#include <utility>

namespace orvelle::platform::diagnostics {

namespace {
WarningSink& sink()
{
    static WarningSink instance;
    return instance;
}
}  // namespace

void setWarningSink(WarningSink newSink)
{
    sink() = std::move(newSink);
}

void warn(const QString& message)
{
    if (sink())
        sink()(message);
    else
        qWarning().noquote() << message;
}

}  // namespace orvelle::platform::diagnostics
