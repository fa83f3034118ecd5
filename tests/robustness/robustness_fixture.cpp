// Starting, waiting for and killing the programs under test.
#include "robustness_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs programs as child processes with their standard streams sent to files or pipes, and folds
// the way each one ended into a single int. Start forks and executes, Ended looks once without
// blocking, and Wait repeats Ended until a deadline and then kills. RunToEnd chains them and reads
// the captured files back. A child is reaped by whichever of Ended or Wait first sees it finish,
// so its pid must not be signalled after that.
std::string BinaryPath(const std::string& name) {
  return std::string(TAVORN_BINARY_DIR) + "/bin/" + name;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "/tmp";
}

std::string NewFolder(const std::string& name) {
  std::string path = Home() + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Started Start(const std::vector<std::string>& argv, const StartOptions& options) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  // Close-on-exec drops the pipe's original descriptors in the new program; the copies dup2 makes
  // on 0 and 1 stay open. Otherwise the child would hold the write end of its own input and never
  // see that input end.
  if (options.pipeInput && pipe2(in, O_CLOEXEC) != 0)
    return {};
  if (options.pipeOutput && pipe2(out, O_CLOEXEC) != 0)
    return {};
  pid_t pid = fork();
  if (pid == 0) {
    // A write end kept here would hold the pipe open, and the read below could never see its end.
    if (options.startGate >= 0)
      close(options.startGate);
    if (options.startFd >= 0) {
      char byte;
      while (read(options.startFd, &byte, 1) < 0 && errno == EINTR) {
      }
    }
    // putenv keeps the pointer it is given, hence the copy.
    for (const std::string& assignment : options.env)
      putenv(strdup(assignment.c_str()));
    int fdIn = options.pipeInput ? in[0] : open("/dev/null", O_RDONLY);
    int fdOut = options.pipeOutput
                    ? out[1]
                    : open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fdErr = open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit skips the exit handlers and the buffered output copied from the parent. A program that
    // cannot be executed therefore shows as status 127.
    _exit(127);
  }
  Started started;
  started.pid = pid;
  if (options.pipeInput) {
    // With the child's ends closed here, a reader of the output sees its end once the program is
    // gone.
    close(in[0]);
    started.input = in[1];
  }
  if (options.pipeOutput) {
    close(out[1]);
    started.output = out[0];
  }
  return started;
}

namespace {

// Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw))
    return WEXITSTATUS(raw);
  return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

}  // namespace

bool Ended(pid_t pid, int* status) {
  int raw = 0;
  // WNOHANG makes waitpid return 0 while the child still runs.
  pid_t done = waitpid(pid, &raw, WNOHANG);
  if (done == 0 || (done < 0 && errno != ECHILD))
    return false;
  *status = done == pid ? StatusOf(raw) : -1;  // ECHILD: reaped before
  return true;
}

int Wait(pid_t pid, int timeoutMs) {
  auto start = std::chrono::steady_clock::now();
  int status = -1;
  while (!Ended(pid, &status)) {
    if (MillisecondsSince(start) > timeoutMs) {
      kill(pid, SIGKILL);
      // Blocks until the killed child is reaped, so it does not stay behind as a zombie.
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status;
}

RunResult RunToEnd(const std::vector<std::string>& argv, int timeoutMs,
                   const std::vector<std::string>& env) {
  static int counter = 0;
  std::string base = Home() + "/run-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  StartOptions options;
  options.outputFile = base + ".out";
  options.errorFile = base + ".err";
  options.env = env;
  auto start = std::chrono::steady_clock::now();
  Started started = Start(argv, options);
  RunResult result;
  // The files are read only after this returns, so they hold the whole output, or what was written
  // before the kill.
  result.status = Wait(started.pid, timeoutMs);
  result.seconds = MillisecondsSince(start) / 1000.0;
  result.out = ReadBytes(options.outputFile);
  result.err = ReadBytes(options.errorFile);
  std::remove(options.outputFile.c_str());
  std::remove(options.errorFile.c_str());
  return result;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void RegisterModule(const std::string& module) {
  RunResult r = RunToEnd({BinaryPath("siphost"), "--register", module});
  ASSERT_EQ(r.status, 0) << r.err;
}
