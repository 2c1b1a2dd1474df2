// Counted single-byte texts with a fixed maximum length. Assigning or appending
// a longer text cuts it at the maximum, as every text field of a model does.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zv {

template <std::size_t N>
class CountedText {
 public:
  static constexpr std::size_t kCapacity = N;

  CountedText() = default;
  CountedText(std::string_view s) { assign(s); }  // NOLINT: texts convert implicitly
  CountedText(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }  // NOLINT
  CountedText(const std::string& s) { assign(s); }                                      // NOLINT
  template <std::size_t M>
  CountedText(const CountedText<M>& other) {  // NOLINT: cutting copy between sizes
    assign(other.view());
  }

  CountedText& operator=(std::string_view s) { return assign(s); }
  CountedText& operator=(const char* s) {
    return assign(s ? std::string_view(s) : std::string_view());
  }
  CountedText& operator=(const std::string& s) { return assign(s); }
  template <std::size_t M>
  CountedText& operator=(const CountedText<M>& other) {
    return assign(other.view());
  }

  // Keeps at most N characters of s.
  CountedText& assign(std::string_view s) {
    len_ = std::min(s.size(), N);
    if (len_ > 0) std::memmove(buf_.data(), s.data(), len_);
    buf_[len_] = '\0';
    return *this;
  }

  // Appends s, cutting the result at N characters.
  CountedText& append(std::string_view s) {
    const std::size_t n = std::min(s.size(), N - len_);
    if (n > 0) std::memmove(buf_.data() + len_, s.data(), n);
    len_ += n;
    buf_[len_] = '\0';
    return *this;
  }
  CountedText& append(char c) { return append(std::string_view(&c, 1)); }
  CountedText& operator+=(std::string_view s) { return append(s); }
  CountedText& operator+=(char c) { return append(c); }

  void clear() { assign({}); }
  std::size_t size() const { return len_; }
  std::size_t length() const { return len_; }
  bool empty() const { return len_ == 0; }
  const char* c_str() const { return buf_.data(); }
  const char* data() const { return buf_.data(); }
  std::string_view view() const { return {buf_.data(), len_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  char operator[](std::size_t i) const { return buf_[i]; }
  // Overwrites one character in place; i must be below size().
  void set_char(std::size_t i, char c) { buf_[i] = c; }

  friend bool operator==(const CountedText& a, const CountedText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const CountedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CountedText& a, const char* b) { return a.view() == b; }
  friend bool operator==(const CountedText& a, const std::string& b) { return a.view() == b; }

 private:
  std::array<char, N + 1> buf_{};
  std::size_t len_ = 0;
};

}  // namespace zv
