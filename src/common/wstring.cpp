/*
 * Keeps a UTF-16 text in one heap array, with its length and its capacity (terminator included)
 * beside the pointer. Assigning and appending make room through Reserve, copy the units and then
 * put the NUL back at the new length. A missing buffer and an empty one both read as empty text,
 * yet they stay distinct: assigning nullptr frees the array, while assigning an empty text leaves
 * one allocated. Input that points into the object's own array is copied out first, since growing
 * frees that array.
 */
#include "common/wstring.h"

#include <cstdarg>
#include <cstring>

#include "common/wformat.h"

namespace {

constexpr int kFormatBufferSize = 2048;
constexpr int kReserveSlack = 16;

char16_t AsciiUpper(char16_t ch) {
  return (ch >= u'a' && ch <= u'z') ? char16_t(ch - 32) : ch;
}

bool UnitsEqual(const char16_t* a, const char16_t* b, int count) {
  return std::memcmp(a, b, size_t(count) * sizeof(char16_t)) == 0;
}

}  // namespace

int WideLength(const char16_t* text) {
  if (text == nullptr)
    return 0;
  int length = 0;
  while (text[length] != 0)
    ++length;
  return length;
}

WString::WString(const char16_t* text) {
  Assign(text);
}

WString::WString(const WString& other) {
  Assign(other);
}

WString::WString(WString&& other) noexcept
    : buffer_(other.buffer_), length_(other.length_), capacity_(other.capacity_) {
  // The source must give up the pointer, or both destructors would delete the same array.
  other.buffer_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
}

WString& WString::operator=(const WString& other) {
  if (this != &other)
    Assign(other);
  return *this;
}

WString& WString::operator=(WString&& other) noexcept {
  if (this != &other) {
    Free();
    buffer_ = other.buffer_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.buffer_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
  }
  return *this;
}

WString& WString::operator=(const char16_t* text) {
  Assign(text);
  return *this;
}

WString::~WString() {
  Free();
}

void WString::Free() {
  delete[] buffer_;
  buffer_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

void WString::Assign(const char16_t* text) {
  if (text == nullptr) {
    Free();
    return;
  }
  // The text may lie inside our own buffer; copy it out first.
  if (buffer_ != nullptr && text >= buffer_ && text < buffer_ + capacity_) {
    WString copy(text);
    *this = static_cast<WString&&>(copy);
    return;
  }
  int length = WideLength(text);
  if (buffer_ != nullptr)
    buffer_[0] = 0;
  // With the length at zero, Reserve carries none of the old text into a larger array.
  length_ = 0;
  Reserve(length);
  std::memcpy(buffer_, text, size_t(length) * sizeof(char16_t));
  buffer_[length] = 0;
  length_ = length;
}

void WString::Assign(const WString& other) {
  if (this == &other)
    return;
  if (other.buffer_ == nullptr) {
    Free();
    return;
  }
  Assign(other.buffer_);
}

void WString::Reserve(int n) {
  if (n < 0)
    n = 0;
  // The slack counts towards the test below, so Reserve can reallocate although n characters would
  // fit: with capacity 19, Reserve(4) wants 20 and grows.
  int wanted = n + kReserveSlack;
  if (buffer_ != nullptr && wanted <= capacity_)
    return;
  // The zero fill also terminates the text, as only length_ units are copied and the old NUL is
  // not.
  char16_t* grown = new char16_t[size_t(wanted)]();
  if (buffer_ != nullptr)
    std::memcpy(grown, buffer_, size_t(length_) * sizeof(char16_t));
  delete[] buffer_;
  buffer_ = grown;
  capacity_ = wanted;
}

char16_t* WString::GetBuffer(int n) {
  // Room for n characters and the terminator.
  if (buffer_ == nullptr || n + 1 > capacity_)
    Reserve(n);
  return buffer_;
}

void WString::ReleaseBuffer(int n) {
  if (buffer_ == nullptr)
    return;
  // A negative or too large n means the length is found by scanning. The scan stops at capacity_ -
  // 1, so the terminator written below stays inside the array even if the caller left no NUL.
  if (n < 0 || n >= capacity_) {
    n = 0;
    while (n < capacity_ - 1 && buffer_[n] != 0)
      ++n;
  }
  buffer_[n] = 0;
  length_ = n;
}

void WString::AppendUnits(const char16_t* units, int count) {
  if (count <= 0) {
    // Appending an empty text still leaves a buffer behind, so the string no longer counts as
    // absent.
    if (buffer_ == nullptr)
      Reserve(0);
    return;
  }
  // Reserve below may delete the array that units points into, so such a source goes through a
  // temporary.
  if (buffer_ != nullptr && units >= buffer_ && units < buffer_ + capacity_) {
    WString copy;
    copy.Reserve(count);
    std::memcpy(copy.buffer_, units, size_t(count) * sizeof(char16_t));
    AppendUnits(copy.buffer_, count);
    return;
  }
  // Testing the exact need first uses up the slack before growing: "abc" in 19 units takes 15 more
  // characters without a reallocation.
  if (buffer_ == nullptr || length_ + count + 1 > capacity_)
    Reserve(length_ + count);
  std::memcpy(buffer_ + length_, units, size_t(count) * sizeof(char16_t));
  length_ += count;
  buffer_[length_] = 0;
}

void WString::Append(const char16_t* text) {
  if (text == nullptr)
    return;
  AppendUnits(text, WideLength(text));
}

void WString::Append(const WString& other) {
  if (other.buffer_ == nullptr)
    return;
  AppendUnits(other.buffer_, other.length_);
}

void WString::AppendChar(char16_t ch) {
  AppendUnits(&ch, 1);
}

char16_t WString::CharAt(int index) const {
  if (buffer_ == nullptr || index < 0 || index >= length_)
    return 0;
  return buffer_[index];
}

WString WString::Left(int count) const {
  return Mid(0, count);
}

WString WString::Mid(int start, int count) const {
  WString part;
  if (buffer_ == nullptr)
    return part;
  if (start < 0)
    start = 0;
  if (start > length_)
    start = length_;
  // Start is already within 0 to length_, so this cannot be negative. For "hello", Mid(2, 10) has
  // 3 available and yields "llo".
  int available = length_ - start;
  if (count < 0 || count > available)
    count = available;
  part.Reserve(count);
  part.AppendUnits(buffer_ + start, count);
  return part;
}

int WString::Find(const char16_t* text, int start) const {
  int needle = WideLength(text);
  if (buffer_ == nullptr || text == nullptr || start < 0)
    return -1;
  // The bound keeps the comparison inside the text. An empty needle matches at start itself,
  // provided start is not past the end.
  for (int i = start; i + needle <= length_; ++i) {
    if (UnitsEqual(buffer_ + i, text, needle))
      return i;
  }
  return -1;
}

int WString::Find(char16_t ch, int start) const {
  if (buffer_ == nullptr || start < 0)
    return -1;
  for (int i = start; i < length_; ++i) {
    if (buffer_[i] == ch)
      return i;
  }
  return -1;
}

int WString::ReverseFind(char16_t ch) const {
  if (buffer_ == nullptr)
    return -1;
  for (int i = length_ - 1; i >= 0; --i) {
    if (buffer_[i] == ch)
      return i;
  }
  return -1;
}

int WString::Replace(const char16_t* oldText, const char16_t* newText) {
  int oldLength = WideLength(oldText);
  if (buffer_ == nullptr || oldLength == 0)
    return 0;
  if (newText == nullptr)
    newText = u"";
  // A replacement holding the text it replaces is refused (it could never converge for
  // callers that repeat the replacement).
  WString replacement(newText);
  if (replacement.Find(oldText) >= 0)
    return 0;
  WString result;
  result.Reserve(length_);
  int count = 0;
  int i = 0;
  // The scan reads the untouched original and builds the result apart, so inserted text is never
  // searched again.
  while (i < length_) {
    if (i + oldLength <= length_ && UnitsEqual(buffer_ + i, oldText, oldLength)) {
      result.Append(replacement);
      i += oldLength;
      ++count;
    } else {
      result.AppendChar(buffer_[i++]);
    }
  }
  if (count > 0)
    *this = static_cast<WString&&>(result);
  return count;
}

void WString::MakeUpper() {
  for (int i = 0; i < length_; ++i)
    buffer_[i] = AsciiUpper(buffer_[i]);
}

bool WString::Equals(const char16_t* text) const {
  const char16_t* mine = Text();
  if (text == nullptr)
    text = u"";
  int i = 0;
  for (; mine[i] != 0 && text[i] != 0; ++i) {
    if (AsciiUpper(mine[i]) != AsciiUpper(text[i]))
      return false;
  }
  // The loop ends at the first NUL on either side, so this holds only if both texts end together.
  return mine[i] == text[i];
}

int WString::Format(const char16_t* format, ...) {
  char16_t formatted[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  int length = FormatWideV(formatted, kFormatBufferSize, format, args);
  va_end(args);
  // Formatting into a local array first keeps arguments that point into this string valid until
  // the output is complete.
  Assign(formatted);
  return length;
}

WString WString::QuoteText(const char16_t* text, char16_t ch) {
  WString inner(text == nullptr ? u"" : text);
  // The replacement holds no quote, so Replace does not refuse it. With a quote as ch, a"b becomes
  // "a%22b", where the only quotes left are the outer two.
  inner.Replace(u"\"", u"%22");
  WString quoted;
  quoted.Reserve(inner.Length() + 2);
  quoted.AppendChar(ch);
  quoted.Append(inner);
  quoted.AppendChar(ch);
  return quoted;
}
