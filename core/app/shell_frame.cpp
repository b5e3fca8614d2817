#include "shell_frame.h"

namespace orvelle::app {

ShellFrame::ShellFrame() : QLabel(QStringLiteral("Orvelle"))
{
    setObjectName(QStringLiteral("shellFrame"));
    setAlignment(Qt::AlignCenter);
}

}  // namespace orvelle::app
