#pragma once
// What tavorn-reg needs from the registry, in UTF-8 and std types: key paths with their
// root, values with their raw bytes, and the names below a key.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace regtool {

// A key written as ROOT\path, e.g. HKEY_LOCAL_MACHINE\SOFTWARE\TAVORN. The root is one of
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT (or HKLM, HKCU, HKCR), in any
// case; '/' may stand for '\'.
struct KeyPath {
  HKEY root = nullptr;
  std::string rootName;  // the full root name
  std::string path;      // below the root, '\' between parts, no leading '\'
};

bool ParseKeyPath(const std::string& text, KeyPath& out);
// ROOT\path as the tool writes it.
std::string KeyPathText(const KeyPath& key);
KeyPath ChildPath(const KeyPath& key, const std::string& name);

struct Value {
  std::string name;  // "" for the default value
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// An open key, closed when the object goes.
class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey();
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  // Each closes the key held before.
  LONG Open(const KeyPath& key);
  LONG Create(const KeyPath& key);
  void Close();
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

LONG ListSubkeys(HKEY key, std::vector<std::string>& names);
LONG ListValues(HKEY key, std::vector<Value>& values);
LONG ReadValue(HKEY key, const std::string& name, Value& value);
LONG WriteValue(HKEY key, const Value& value);
LONG DeleteValue(HKEY key, const std::string& name);
LONG DeleteKeyTree(const KeyPath& key);

// A short English text for a registry result.
std::string ErrorText(LONG rc);

// UTF-16LE bytes of text and a NUL, as REG_SZ values are stored.
std::vector<uint8_t> TextValueBytes(const std::string& utf8);
// The text of REG_SZ bytes up to the first NUL (an odd last byte is ignored), as UTF-8.
std::string TextOfValue(const std::vector<uint8_t>& data);

}  // namespace regtool
