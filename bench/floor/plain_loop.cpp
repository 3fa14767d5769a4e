// The floor of the start batch's loop: the same programs the batch runs, one after another
// with a plain fork, exec and wait, and no batch file, DOS drive or session in between. Each
// round starts the shell with the rendering script list and then the stub; the last round
// starts the shell with the quitting script alone. bench/batch_loop.sh builds it with the
// system compiler and runs it in turns with lmdbat.
//   plain_loop DIR ROUNDS LMD RENDER_SCRIPTS QUIT_SCRIPT STUB
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool run(const char* program, const char* input) {
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setenv("LMD_INPUT", input, 1);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    ::execv(program, argv);
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: plain_loop DIR ROUNDS LMD RENDER_SCRIPTS QUIT_SCRIPT STUB\n");
    return 2;
  }
  const int rounds = std::atoi(argv[2]);
  if (::chdir(argv[1]) != 0 || rounds < 1) return 2;
  for (int round = 1; round < rounds; ++round)
    if (!run(argv[3], argv[4]) || !run(argv[6], argv[4])) return 1;
  return run(argv[3], argv[5]) ? 0 : 1;
}
