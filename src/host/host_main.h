#pragma once
// The Qt side of siphost, in its own shared library (libtavorn-siphost.so) that the siphost
// program opens only when it has to be the host itself: a desktop session or a scripted one.
// Calls from the command line to a running host (--toggle, --quit, --locate, and --options
// or a plain start while one runs) never load it, and so never load Qt.

// The name siphost looks the entry up by.
constexpr char kSiphostHostEntry[] = "tavorn_siphost_host_main";
constexpr char kSiphostHostLibrary[] = "libtavorn-siphost.so";

// Runs the host for siphost's command line (argv as siphost got it); returns the exit status.
extern "C" int tavorn_siphost_host_main(int argc, char** argv);
