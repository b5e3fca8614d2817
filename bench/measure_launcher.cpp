// Starts one program and reports what it used once it has ended:
//   orvelle_measure_launcher <report fd> <program> [<argument>...]
// writes "<wait status> <peak RSS in KB> <CPU time in µs>\n" to the report descriptor, then ends
// as the program did. SIGTERM, SIGINT and SIGHUP are passed on to the program; when the launcher
// itself is killed, the program is killed with it.
//
// Why it exists: posix_spawn starts a program from a vfork child that shares the caller's memory
// until execve, and Linux carries the peak resident set of the memory execve leaves into the new
// program's ru_maxrss, so every program spawned by the benchmark runner would report at least the
// runner's peak. Forked from this small process instead, a program's peak starts below its own.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t child = 0;

void forward(int signal)
{
    if (child > 0)
        ::kill(child, signal);
}

}  // namespace

int main(int argc, char* argv[])
{
    char* end = nullptr;
    const long report = argc >= 3 ? std::strtol(argv[1], &end, 10) : -1;
    if (report < 0 || *end || ::fcntl(static_cast<int>(report), F_SETFD, FD_CLOEXEC) != 0) {
        std::fprintf(stderr, "usage: %s <report fd> <program> [<argument>...]\n", argv[0]);
        return 127;
    }

    // Held back until the program's id is known, so that a close asked for early is not lost.
    sigset_t forwarded;
    sigset_t previous;
    sigemptyset(&forwarded);
    for (const int signal : kForwarded) sigaddset(&forwarded, signal);
    sigprocmask(SIG_BLOCK, &forwarded, &previous);
    struct sigaction action = {};
    action.sa_handler = forward;
    action.sa_flags = SA_RESTART;
    for (const int signal : kForwarded) sigaction(signal, &action, nullptr);

    const pid_t launcher = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != launcher)
            ::_exit(127);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::execv(argv[2], argv + 2);
        std::perror(argv[2]);
        ::_exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
        return 127;
    }
    child = pid;
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    // Ended, but not yet reaped: until then its id cannot go to another process, so a signal
    // passed on in the meantime still reaches the program or nothing.
    siginfo_t info = {};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            std::perror("waitid");
            return 127;
        }
    }
    sigprocmask(SIG_BLOCK, &forwarded, nullptr);
    child = 0;
    int status = 0;
    rusage usage = {};
    if (::wait4(pid, &status, 0, &usage) != pid) {
        std::perror("wait4");
        return 127;
    }

    const long long cpuUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
                            usage.ru_stime.tv_usec;
    if (::dprintf(static_cast<int>(report), "%d %ld %lld\n", status, usage.ru_maxrss, cpuUs) < 0)
        return 127;
    ::close(static_cast<int>(report));

    if (WIFSIGNALED(status)) {
        // The program has left its core already, if any; the launcher's would only mislead.
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(WTERMSIG(status), SIG_DFL);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, WTERMSIG(status));
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
