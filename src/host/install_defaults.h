#pragma once
// What installing the keyboard sets besides its class registration: the keyboard
// "Standard" and the skin "Default" (HKEY_LOCAL_MACHINE\SOFTWARE\TAVORN, text values), each
// written only when missing, so a user's choice is never overwritten.
bool WriteInstallDefaults();
