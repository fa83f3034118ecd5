// Registry access for tavorn-reg.
#include "tools/tavorn-reg/reg_access.h"

#include <strings.h>

#include "platform/system/text.h"

namespace regtool {
namespace {

// Wraps the registry calls for a tool that works in UTF-8. ParseKeyPath turns typed text into a
// root handle and a path, OpenKey holds the handle opened from them, and the list, read and write
// functions work on that handle. Names are converted to UTF-16 on the way in and back on the way
// out, while value data stays raw bytes. Results are passed on as registry codes, which ErrorText
// puts into words.
struct RootName {
  const char* full;
  const char* shortName;
  HKEY key;
};

const RootName kRoots[] = {
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
};

// No length is passed on, so a NUL inside the text ends it.
std::u16string Wide(const std::string& utf8) {
  return platform::Utf8ToUtf16(utf8.c_str());
}

std::string Narrow(const char16_t* text, size_t length) {
  return platform::Utf16ToUtf8(text, length);
}

// Names are long at most REG_MAX_VALUE_NAME_LENGTH units.
std::u16string NameBuffer() {
  // The extra unit is for the NUL that enumeration writes after a name. Subkey names use the same
  // buffer size.
  return std::u16string(REG_MAX_VALUE_NAME_LENGTH + 1, u'\0');
}

}  // namespace

// "hklm/SOFTWARE/TAVORN/" gives the root name HKEY_LOCAL_MACHINE and the path SOFTWARE\TAVORN.
// When the root is unknown, out is left as it was.
bool ParseKeyPath(const std::string& text, KeyPath& out) {
  std::string normal = text;
  for (char& c : normal) {
    if (c == '/') {
      c = '\\';
    }
  }
  size_t split = normal.find('\\');
  std::string root = normal.substr(0, split);
  // Without a separator, split + 1 would wrap to 0 and the root name would be taken as the path
  // too, so this case needs its own empty string.
  std::string rest = split == std::string::npos ? "" : normal.substr(split + 1);
  for (const RootName& candidate : kRoots) {
    if (strcasecmp(root.c_str(), candidate.full) == 0 ||
        strcasecmp(root.c_str(), candidate.shortName) == 0) {
      out.root = candidate.key;
      out.rootName = candidate.full;
      while (!rest.empty() && rest.back() == '\\') {
        rest.pop_back();
      }
      size_t start = rest.find_first_not_of('\\');
      out.path = start == std::string::npos ? "" : rest.substr(start);
      return true;
    }
  }
  return false;
}

std::string KeyPathText(const KeyPath& key) {
  // A root alone gets no trailing backslash; ChildPath likewise adds a separator only below a
  // non-empty path.
  return key.path.empty() ? key.rootName : key.rootName + "\\" + key.path;
}

KeyPath ChildPath(const KeyPath& key, const std::string& name) {
  KeyPath child = key;
  child.path = key.path.empty() ? name : key.path + "\\" + name;
  return child;
}

OpenKey::~OpenKey() {
  Close();
}

// Can be called repeatedly. Open and Create call it first because they overwrite key_, and the old
// handle would otherwise leak.
void OpenKey::Close() {
  if (key_ != nullptr) {
    RegCloseKey(key_);
    key_ = nullptr;
  }
}

LONG OpenKey::Open(const KeyPath& key) {
  Close();
  return RegOpenKeyExW(key.root, Wide(key.path).c_str(), 0, KEY_ALL_ACCESS, &key_);
}

LONG OpenKey::Create(const KeyPath& key) {
  Close();
  return RegCreateKeyExW(key.root, Wide(key.path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &key_, nullptr);
}

LONG ListSubkeys(HKEY key, std::vector<std::string>& names) {
  names.clear();
  std::u16string buffer = NameBuffer();
  for (DWORD index = 0;; ++index) {
    // Goes in as the room in the buffer and comes back as the length of the name without its NUL,
    // so it must be set again for each index.
    DWORD length = DWORD(buffer.size());
    LONG rc = RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) {
      return ERROR_SUCCESS;
    }
    if (rc != ERROR_SUCCESS) {
      return rc;
    }
    names.push_back(Narrow(buffer.data(), length));
  }
}

// Enumeration supplies only the names here; the data comes from ReadValue, which copes with a
// changing size. One failed read ends the listing, with the values found so far left in the
// vector.
LONG ListValues(HKEY key, std::vector<Value>& values) {
  values.clear();
  std::u16string buffer = NameBuffer();
  for (DWORD index = 0;; ++index) {
    DWORD length = DWORD(buffer.size());
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegEnumValueW(key, index, buffer.data(), &length, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) {
      return ERROR_SUCCESS;
    }
    if (rc != ERROR_SUCCESS) {
      return rc;
    }
    Value value;
    rc = ReadValue(key, Narrow(buffer.data(), length), value);
    if (rc != ERROR_SUCCESS) {
      return rc;
    }
    values.push_back(std::move(value));
  }
}

// Asks for the size, then reads into a buffer of that size. Only ERROR_MORE_DATA leads to another
// try, and after 8 of them it is returned to the caller.
LONG ReadValue(HKEY key, const std::string& name, Value& value) {
  std::u16string wideName = Wide(name);
  value.name = name;
  // The value may grow between the two calls when another process writes it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
      return rc;
    }
    value.data.assign(size, 0);
    rc = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, value.data.data(), &size);
    if (rc == ERROR_SUCCESS) {
      // The value may also have shrunk since the size was asked, so the buffer is cut to what was
      // read.
      value.data.resize(size);
      return rc;
    }
    if (rc != ERROR_MORE_DATA) {
      return rc;
    }
  }
  return ERROR_MORE_DATA;
}

// The bytes go out with their type as they are; a text must already carry its NUL, as
// TextValueBytes provides.
LONG WriteValue(HKEY key, const Value& value) {
  return RegSetValueExW(key, Wide(value.name).c_str(), 0, value.type, value.data.data(),
                        DWORD(value.data.size()));
}

LONG DeleteValue(HKEY key, const std::string& name) {
  return RegDeleteValueW(key, Wide(name).c_str());
}

LONG DeleteKeyTree(const KeyPath& key) {
  return RegDeleteKeyW(key.root, Wide(key.path).c_str());
}

std::string ErrorText(LONG rc) {
  switch (rc) {
    case ERROR_SUCCESS:
      return "success";
    case ERROR_FILE_NOT_FOUND:
      return "not found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_INVALID_PARAMETER:
      return "invalid name or data";
    case ERROR_KEY_DELETED:
      return "the key was deleted";
    case ERROR_REGISTRY_IO_FAILED:
      return "the registry file cannot be used (" + platform::RegistryPath() + ")";
    default:
      return "error " + std::to_string(rc);
  }
}

// Splitting each unit by hand puts the low byte first whatever the host's byte order: "A" becomes
// 41 00 00 00.
std::vector<uint8_t> TextValueBytes(const std::string& utf8) {
  std::u16string text = Wide(utf8);
  std::vector<uint8_t> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t unit : text) {
    bytes.push_back(uint8_t(unit & 0xFF));
    bytes.push_back(uint8_t(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// The bytes 41 00 42 give "A": the loop needs a full pair, so the lone 42 is never read. A missing
// NUL is accepted.
std::string TextOfValue(const std::vector<uint8_t>& data) {
  std::u16string text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
    if (unit == 0) {
      break;
    }
    text.push_back(unit);
  }
  return Narrow(text.data(), text.size());
}

}  // namespace regtool
