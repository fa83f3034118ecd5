#pragma once
// The start-up entry: an XDG autostart desktop entry, sipboot.desktop in
// $XDG_CONFIG_HOME/autostart, that runs the launcher (sipboot, LauncherPath) when the
// user's session starts.
#include <string>
#include <string_view>

// Creates the entry when StartUp is set and none exists; deletes it when StartUp is 0 and
// one exists; otherwise does nothing, so an existing entry is never rewritten. Failures
// are ignored (the setting is stored regardless).
void UpdateStartupShortcut();

// $XDG_CONFIG_HOME/autostart/sipboot.desktop ("" when there is no configuration folder).
std::u16string StartupShortcutPath();
// The launcher that belongs with the module: sipboot beside it (a build folder), else
// <prefix>/bin/sipboot of a module installed in <prefix>/lib/tavorn (where siphost is too);
// when neither is there, the path beside the module.
std::u16string LauncherPath();

// The Exec value that runs exactly `program` (UTF-8) with no arguments: the program in
// double quotes with '"', '`', '$' and '\' escaped and '%' doubled, as the Desktop Entry
// rules quote an argument, then written as a desktop entry string value (backslashes
// doubled, line breaks and tabs escaped).
std::string DesktopEntryExec(std::string_view program);
// The whole entry for that program.
std::string StartupEntryText(std::string_view program);
