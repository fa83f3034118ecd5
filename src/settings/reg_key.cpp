// RegKey over the registry calls.
#include "settings/reg_key.h"

namespace {

constexpr DWORD kNumberSize = 4;

// Independent of the machine's byte order: the bytes 2C 01 00 00 give 0x2C + 0x100 = 300.
DWORD LittleEndian(const BYTE* bytes) {
  return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

}  // namespace

// Opens the key, creating it when missing. A failure is not reported here: key_ stays unset, and
// the methods test it for nullptr and answer with the default or a failure.
RegKey::RegKey(HKEY root, const WCHAR* path) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, &disposition) == ERROR_SUCCESS) {
    key_ = key;
  }
}

RegKey::~RegKey() {
  if (key_ != nullptr) {
    RegCloseKey(key_);
  }
}

DWORD RegKey::ReadDword(const WCHAR* name, DWORD defaultValue) {
  BYTE bytes[kNumberSize] = {0, 0, 0, 0};
  DWORD size = kNumberSize;
  DWORD type = REG_NONE;
  LONG rc = key_ != nullptr ? RegQueryValueExW(key_, name, nullptr, &type, bytes, &size)
                            : ERROR_INVALID_HANDLE;
  // The stored type is not examined: a value of up to four bytes of another type is read as a
  // number too, and the zeroed buffer supplies the high bytes of a shorter one.
  if (rc == ERROR_SUCCESS) {
    return LittleEndian(bytes);
  }
  // Only a missing or oversized value is replaced; a store that failed to answer keeps
  // whatever the user had.
  bool replaceable = rc == ERROR_FILE_NOT_FOUND || rc == ERROR_MORE_DATA;
  // RegNoDefault turns creation off: ReadGlobals passes it for RefreshFlag, and a missing flag
  // then reads as RegNoDefault.
  if (defaultValue != RegNoDefault && replaceable) {
    WriteDword(name, defaultValue);
  }
  return defaultValue;
}

bool RegKey::WriteDword(const WCHAR* name, DWORD value) {
  if (key_ == nullptr) {
    return false;
  }
  BYTE bytes[kNumberSize] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
  return RegSetValueExW(key_, name, 0, REG_DWORD, bytes, kNumberSize) == ERROR_SUCCESS;
}

WString RegKey::ReadString(const WCHAR* name, const WCHAR* defaultValue) {
  // Unlike ReadDword, this never stores the default; a null default reads as empty text.
  WString fallback(defaultValue != nullptr ? defaultValue : u"");
  DWORD size = 0;
  if (key_ == nullptr ||
      RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return fallback;
  }
  WString text;
  // Room for every unit of the data plus a NUL, also when the data is odd-sized or
  // carries no terminator of its own.
  int units = int(size / 2) + 1;
  char16_t* buffer = text.GetBuffer(units);
  buffer[0] = 0;
  // Goes in as the room in bytes and comes back as the bytes read. If the value has grown since
  // the size query, the second query fails and the fallback is returned.
  DWORD got = size;
  if (RegQueryValueExW(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &got) !=
      ERROR_SUCCESS) {
    text.ReleaseBuffer(0);
    return fallback;
  }
  buffer[(got + 1) / 2] = 0;
  text.ReleaseBuffer(-1);
  return text;
}

bool RegKey::WriteString(const WCHAR* name, const WCHAR* text) {
  if (key_ == nullptr || name == nullptr || text == nullptr) {
    return false;
  }
  DWORD size = DWORD(WideLength(text) + 1) * 2;
  return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) ==
         ERROR_SUCCESS;
}

// Fetches the raw type and bytes without converting or creating anything, so that the settings
// code can tell whether another process changed a value.
LONG RegKey::ReadStored(const WCHAR* name, DWORD& type, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (key_ == nullptr) {
    return ERROR_INVALID_HANDLE;
  }
  DWORD size = 0;
  LONG rc = RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size);
  // An empty value ends here as a success with its type set and no bytes.
  if (rc != ERROR_SUCCESS || size == 0) {
    return rc;
  }
  bytes.resize(size);
  rc = RegQueryValueExW(key_, name, nullptr, &type, bytes.data(), &size);
  // The value may have become shorter between the two queries, so the second size counts.
  bytes.resize(rc == ERROR_SUCCESS ? size : 0);
  return rc;
}
