#pragma once
// Scripted sessions: stylus events, key taps, waits on a virtual clock and checks of the
// text pad, read one command a line; every callback call printed as one transcript line.
#include <iosfwd>
#include <string>

struct ScriptOptions {
  int screenWidth = 480;
  int screenHeight = 640;
  int menuBarHeight = 26;
  // Hundredths; the script's coordinates and screenshots are in the panel's pixels at this
  // scale. kScaleAutomatic (0) chooses for the script's screen, which reports no size.
  int scale = 100;
};

// Runs the script read from `in`; the transcript goes to `out`, a bad line stops the run
// with "siphost: <source>:<line>: <message>" on `err`. Returns the exit status.
int RunScript(std::istream& in, const std::string& source, const ScriptOptions& options,
              std::ostream& out, std::ostream& err);
