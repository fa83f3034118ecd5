#pragma once
// A growable string of 16-bit wide characters that owns a NUL-terminated heap buffer.
// A string built from an absent text (nullptr) has no buffer at all; it reads as empty.
#include <cstdint>

class WString {
 public:
  WString() = default;
  WString(const char16_t* text);  // NOLINT: built from literals and system texts everywhere
  WString(const WString& other);
  WString(WString&& other) noexcept;
  WString& operator=(const WString& other);
  WString& operator=(WString&& other) noexcept;
  WString& operator=(const char16_t* text);
  ~WString();

  void Assign(const char16_t* text);
  void Assign(const WString& other);

  // Grows the buffer to exactly n + 16 characters (the new part zero-filled); never shrinks.
  void Reserve(int n);
  // A buffer of at least n + 1 characters for a caller that fills it; ReleaseBuffer(n) then
  // sets the length to n, or with n = -1 to the position of the first NUL.
  char16_t* GetBuffer(int n);
  void ReleaseBuffer(int n = -1);

  void Append(const char16_t* text);
  void Append(const WString& other);
  void AppendChar(char16_t ch);

  // The character at index, or 0 past the end (or before the start).
  char16_t CharAt(int index) const;
  WString Left(int count) const;
  // count = -1 takes everything from start to the end.
  WString Mid(int start, int count = -1) const;

  // Index of the first occurrence at or after start, or -1.
  int Find(const char16_t* text, int start = 0) const;
  int Find(char16_t ch, int start = 0) const;
  // Index of the last occurrence, or -1.
  int ReverseFind(char16_t ch) const;

  // Replaces every occurrence of oldText by newText from left to right and returns the
  // count. Nothing is replaced when newText contains oldText.
  int Replace(const char16_t* oldText, const char16_t* newText);

  // Upper-cases the ASCII letters only.
  void MakeUpper();
  // Equality without regard to letter case (ASCII); no buffer equals the empty text.
  bool Equals(const char16_t* text) const;

  // printf-style formatting into a 2048-character buffer (see common/wformat.h); returns
  // the new length.
  int Format(const char16_t* format, ...);

  int Length() const { return length_; }
  int Capacity() const { return capacity_; }
  bool IsEmpty() const { return length_ == 0; }
  bool HasBuffer() const { return buffer_ != nullptr; }
  // The text; never nullptr (an absent buffer reads as the empty text).
  const char16_t* Text() const { return buffer_ ? buffer_ : u""; }
  operator const char16_t*() const { return Text(); }  // NOLINT: passed to C-style calls

  // ch, then text with every '"' replaced by "%22", then ch again.
  static WString QuoteText(const char16_t* text, char16_t ch);

 private:
  void Free();
  void AppendUnits(const char16_t* units, int count);

  char16_t* buffer_ = nullptr;
  int length_ = 0;
  int capacity_ = 0;  // characters, the terminator included
};

// Length of a NUL-terminated wide text; 0 for nullptr.
int WideLength(const char16_t* text);
