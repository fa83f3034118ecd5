#pragma once
// Programs of the build run as a user would, killed at will, against the store, log and
// runtime folders of the test's own home (each case runs in a fresh one).
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

std::string BinaryPath(const std::string& name);
// The test's home, and a fresh folder below it.
std::string Home();
std::string NewFolder(const std::string& name);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// A started program. Its standard output and error go to files (or a pipe, see below).
struct Started {
  pid_t pid = -1;
  int input = -1;   // write end of its standard input when asked for, else -1
  int output = -1;  // read end of its standard output when asked for, else -1
};
struct StartOptions {
  bool pipeInput = false;
  bool pipeOutput = false;
  std::string outputFile = "/dev/null";
  std::string errorFile = "/dev/null";
  std::vector<std::string> env;  // extra NAME=VALUE assignments
  // When set, the child waits until it can read from (or sees the end of) the pipe whose
  // read end is startFd; it closes its copy of the write end, startGate, first.
  int startFd = -1;
  int startGate = -1;
};
Started Start(const std::vector<std::string>& argv, const StartOptions& options = {});

// Waits at most `timeoutMs` for the program; its exit status, 128 + signal when a signal
// ended it, or -1 when it still ran (it is then killed).
int Wait(pid_t pid, int timeoutMs);
// True when the program has ended (reaped here); *status as for Wait.
bool Ended(pid_t pid, int* status);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  double seconds = 0;
};
// Runs a program to its end (killed after `timeoutMs`).
RunResult RunToEnd(const std::vector<std::string>& argv, int timeoutMs = 20000,
                   const std::vector<std::string>& env = {});

// Milliseconds since `start`.
double MillisecondsSince(std::chrono::steady_clock::time_point start);

// Registers the built module in this test's store (siphost --register).
void RegisterModule(const std::string& module = BinaryPath("libtavorn.so"));
