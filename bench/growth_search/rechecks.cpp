// Rechecks of leads: a child process reads each lead at the recheck sizes and
// writes its steps a byte down a pipe, which the search polls as it goes on.
#include "rechecks.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace growth_search {

void Rechecks::poll() {
    if (pid_ > 0) {
        read_lines();
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            read_lines();
            finish(false, !WIFEXITED(status) || WEXITSTATUS(status) != 0);
        } else if (std::chrono::duration<double>(Clock::now() - started_).count() > limit_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            read_lines();
            finish(true, false);
        }
    }
    if (pid_ < 0 && !queue_.empty()) start();
}

void Rechecks::start() {
    current_ = queue_.front();
    queue_.pop_front();
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        // The child ends with the search, and on its own past its time:
        // a quadratic lead at 16 MB would run for hours.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(static_cast<unsigned>(limit_) + 10);
        close(fds[0]);
        const counted::Parser& p = parsers()[current_->parser];
        const counted::Family f = current_->genome.family();
        for (std::size_t size : sizes_) {
            const std::string text = f.text(size);
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%.6f\n", per_byte(steps_of(p, text), text.size()));
            if (write(fds[1], line, static_cast<std::size_t>(n)) != n) _exit(1);
        }
        _exit(0);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    pid_ = pid;
    fd_ = fds[0];
    buffer_.clear();
    started_ = Clock::now();
}

void Rechecks::read_lines() {
    char chunk[256];
    for (;;) {
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    std::size_t nl;
    while ((nl = buffer_.find('\n')) != std::string::npos) {
        current_->recheck.push_back(std::strtod(buffer_.substr(0, nl).c_str(), nullptr));
        buffer_.erase(0, nl + 1);
    }
}

void Rechecks::finish(bool timed_out, bool failed) {
    close(fd_);
    pid_ = -1;
    Lead& lead = *current_;
    lead.timed_out = timed_out;
    lead.failed = failed;
    lead.survived = timed_out || failed;
    for (std::size_t i = 1; i < lead.recheck.size(); ++i) {
        if (lead.recheck[i] >= margin_ * lead.recheck[i - 1]) lead.survived = true;
    }
}

}  // namespace growth_search
