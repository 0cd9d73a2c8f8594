// SubstringIndex: a text that grows at its end, and the test whether a
// string occurs anywhere in it, in time linear in the string's length
// however long the text has grown. It is a suffix automaton: the smallest
// automaton that accepts every substring of the text, extended one byte at a
// time as the text grows (amortised constant time and at most two states
// and three transitions per byte).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tevrak::links {

class SubstringIndex {
 public:
  SubstringIndex();

  // Appends text to the indexed text.
  void append(std::string_view text);

  // Whether text occurs in the indexed text, compared byte for byte; the
  // empty string always does.
  bool contains(std::string_view text) const noexcept;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  struct State {
    std::uint32_t length = 0;    // of the longest string that ends here
    std::uint32_t link = kNone;  // the state of its longest suffix that ends elsewhere too
    std::uint32_t firstEdge = kNone;
    std::uint32_t table = kNone;  // in tables_, for a state of length 0 or 1
  };
  // The transitions of a state as a list; most states have one or two. The
  // first state and those of one byte (at most 256) have a transition for
  // most bytes in use, and nearly every step of a search or of the
  // construction passes through them: they keep a table instead.
  struct Edge {
    std::uint32_t target;
    std::uint32_t next;
    unsigned char byte;
  };

  void appendByte(unsigned char byte);
  std::uint32_t transition(std::uint32_t state, unsigned char byte) const noexcept;
  // Moves the state's transition on byte from one target to another;
  // false when it has none on byte or it leads elsewhere.
  bool redirect(std::uint32_t state, unsigned char byte, std::uint32_t from, std::uint32_t to);
  // Adds a transition that the state does not have yet.
  void addTransition(std::uint32_t state, unsigned char byte, std::uint32_t target);
  std::uint32_t cloneOf(std::uint32_t state, std::uint32_t length);
  std::uint32_t newState(std::uint32_t length, std::uint32_t link);

  std::vector<State> states_;
  std::vector<Edge> edges_;
  std::vector<std::array<std::uint32_t, 256>> tables_;
  std::uint32_t last_ = 0;  // the state of the whole text
};

}  // namespace tevrak::links
