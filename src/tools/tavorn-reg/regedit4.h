#pragma once
// The REGEDIT4 text format:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\TAVORN]
//   "GestSensitivity"=dword:0000000f
//   "Keyboard"="Standard"
//   @="the default value"
//   "Raw"=hex:01,02,ff
//   "Other"=hex(7):41,00,00,00
//
// Texts escape '\' and '"' with a backslash. hex(N) carries the stored bytes of a value of
// type N (in hexadecimal); texts that cannot stand in quotes (a NUL inside, no terminator,
// a line break, a broken surrogate) are written that way so that nothing is lost. Long hex
// lists continue on the next line after a trailing backslash. On import, "[-KEY]" deletes a
// key with its subkeys and "NAME"=- deletes a value; lines starting with ';' are comments.
#include <string>
#include <vector>

#include "tools/tavorn-reg/reg_access.h"

namespace regtool {

// The key and everything below it as REGEDIT4 text; false with `error` set on failure.
bool ExportTree(const KeyPath& key, std::string& text, std::string& error);

struct ImportStep {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
  KeyPath key;
  Value value;  // SetValue: name, type and bytes; DeleteValue: name
};

// Parses the whole text first; false with `error` naming the line when any line is bad.
bool ParseRegedit4(const std::string& text, std::vector<ImportStep>& steps, std::string& error);
// Carries the steps out in order, as one transaction of the store: all of them are kept,
// or none (false, with `error` set, at the first failure).
bool ApplyImport(const std::vector<ImportStep>& steps, std::string& error);

}  // namespace regtool
