#include "terminal.h"

#include <unistd.h>
#include <cstdio>

namespace orvelle::platform::terminal {

bool isAttached()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

void printLine(const QString& text, bool toStandardError)
{
    std::FILE* stream = toStandardError ? stderr : stdout;
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

}  // namespace orvelle::platform::terminal
