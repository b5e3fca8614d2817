// The plug-in with which a run without a display connection ends a launcher's startup feedback.
#include "startup_feedback.h"
#include "x11_startup.h"

#include <QtPlugin>

namespace orvelle::platform {
namespace {

class StartupFeedbackPlugin : public QObject, public StartupFeedbackEnd {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORVELLE_STARTUP_FEEDBACK_END_IID)
    Q_INTERFACES(orvelle::platform::StartupFeedbackEnd)

public:
    void endOnOwnConnection(const QString& startupId) override { endStartupFeedbackOnOwnConnection(startupId); }
};

}  // namespace
}  // namespace orvelle::platform

#include "x11_startup_plugin.moc"
