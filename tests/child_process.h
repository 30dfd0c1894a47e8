// Child processes for the tests of what another process, or another user,
// meets: a body run in a process of its own, and the drop to an account
// without root's powers that lets permissions bite.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// Runs `body` in a process of its own (ending it with status 0 when `body`
// returns) and returns its wait status, as waitpid gives it.
template <typename F>
int WaitStatusOfChild(F&& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The same, returning the child's exit status (100 and up: 100 + the signal
// that ended it).
template <typename F>
int InChild(F&& body) {
  const int status = WaitStatusOfChild(body);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// In a child process: as root, becomes nobody (65534), for whom a file's
// permissions count; anyone else stays as they are. False when the change
// fails.
inline bool BecomeNobody() {
  return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

}  // namespace testing_support
