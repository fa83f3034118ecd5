#pragma once
// siphost --register and --unregister, inside the host library (host/host_main.h): they
// write the settings store, which siphost's own program does not load.

// The name siphost looks the entry up by.
constexpr char kSiphostRegistrationEntry[] = "tavorn_siphost_registration";

// Registers (`registering` nonzero) or unregisters the module file `module` and, when
// registering, writes the first keyboard and skin settings; tells the user what failed.
// Returns the exit status.
extern "C" int tavorn_siphost_registration(const char* module, int registering);
