#pragma once
// RegKey: one open registry key, used as a short-lived local. Every failure is quiet: a key
// that cannot be opened gives defaults on reading and skips writes.
#include <cstdint>
#include <vector>

#include "common/wstring.h"
#include "platform/registry/registry.h"

// Default marker for ReadDword: return it, but create no value.
constexpr DWORD RegNoDefault = 0xDEF0;

class RegKey {
 public:
  // Opens root\path for full access, creating the key when missing.
  RegKey(HKEY root, const WCHAR* path);
  ~RegKey();
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }

  // The value when its data fits in 4 bytes (any type, little-endian); otherwise the
  // default, which is then stored as a REG_DWORD unless it is RegNoDefault.
  DWORD ReadDword(const WCHAR* name, DWORD defaultValue);
  bool WriteDword(const WCHAR* name, DWORD value);
  // The text up to its first NUL (any type); otherwise the default (null: empty). Never
  // creates the value.
  WString ReadString(const WCHAR* name, const WCHAR* defaultValue = nullptr);
  // Stores a REG_SZ of (length + 1) * 2 bytes; false without writing for a null name or text.
  bool WriteString(const WCHAR* name, const WCHAR* text);
  // The value's type and bytes as stored: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when it is
  // missing, or another result when the store did not answer.
  LONG ReadStored(const WCHAR* name, DWORD& type, std::vector<uint8_t>& bytes);

 private:
  HKEY key_ = nullptr;
};
