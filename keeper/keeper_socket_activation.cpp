// libdbus's static archive refers to systemd's socket-activation calls, which only a bus server
// makes when it starts listening. The keeper is a client of the session bus and never listens,
// so it links these answers instead of systemd's library: no sockets were handed over.
extern "C" int sd_listen_fds(int)
{
    return 0;
}

extern "C" int sd_is_socket(int, int, int, int)
{
    return 0;
}
