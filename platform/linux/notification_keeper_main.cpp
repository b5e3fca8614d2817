// The notification keeper on its own: what each headless run starts to hold its notification.
#include "notification_keeper.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (!orvelle::platform::isNotificationKeeperInvocation(argc, argv)) {
        std::fprintf(stderr, "%s is started by Orvelle to keep its notifications up\n", argv[0]);
        return 2;
    }
    return orvelle::platform::runNotificationKeeper(argc, argv);
}
