// Random well-formed postfix texts from a vocabulary of leaves (names and
// constants), unary and binary operators, for comparing two ways of evaluating.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>

namespace zv::testing_support {

struct PostfixVocabulary {
  std::span<const char* const> leaves;
  std::span<const char* const> unary;
  std::span<const char* const> binary;
  int unary_share;  // of every 10 inner nodes, how many beyond the 3 leaves are unary
};

class RandomPostfix {
 public:
  RandomPostfix(const PostfixVocabulary& words, std::uint32_t seed) : words_(words), gen_(seed) {}

  std::string make(int depth) {
    const int pick = below(depth <= 0 ? 3 : 10);
    if (pick < 3) return one_of(words_.leaves);
    if (pick < 3 + words_.unary_share) return make(depth - 1) + " " + one_of(words_.unary);
    return make(depth - 1) + " " + make(depth - 1) + " " + one_of(words_.binary);
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }
  std::string one_of(std::span<const char* const> items) {
    return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
  }

  PostfixVocabulary words_;
  std::mt19937 gen_;
};

}  // namespace zv::testing_support
