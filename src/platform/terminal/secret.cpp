// A password asked on the controlling terminal, not echoed, without the full-screen back end.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/system.h"

namespace platform {

bool askSecret(const std::string& prompt, std::string& secret) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios saved{};
    const bool isTerminal = ::tcgetattr(fd, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ICANON;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    if (::write(fd, prompt.data(), prompt.size()) < 0) {
        // The prompt is a courtesy; the answer is read all the same.
    }
    secret.clear();
    char c;
    bool ended = false;
    while (secret.size() < 4096) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        secret += c;
    }
    if (isTerminal) ::tcsetattr(fd, TCSAFLUSH, &saved);
    if (::write(fd, "\n", 1) < 0) {
        // As above.
    }
    ::close(fd);
    return ended && isTerminal;
}

}  // namespace platform
