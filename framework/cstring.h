// A byte string in the ANSI code page, in the style of the class library the
// programs are written against. Only what the programs use.
#pragma once

#include <string>

// Holds text as bytes in a std::string and converts to a C string wherever one is expected. A null
// pointer given to the one-argument constructor, to assignment or to the operators counts as empty
// text. Lengths are in bytes, so "ソ" counts as 2.
class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}
  // Takes exactly n bytes, zero bytes included, so s needs no terminator but must point to at
  // least n bytes.
  CString(const char* s, int n) : s_(s, static_cast<std::size_t>(n)) {}
  CString(const std::string& s) : s_(s) {}

  // The pointer leads into this object and holds only until the string is changed or destroyed.
  operator const char*() const { return s_.c_str(); }
  const char* c_str() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }

  CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
  CString& operator+=(const char* s) { s_ += s ? s : ""; return *this; }
  CString& operator+=(const CString& s) { s_ += s.s_; return *this; }
  CString& operator+=(char c) { s_ += c; return *this; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }

 private:
  std::string s_;
};
