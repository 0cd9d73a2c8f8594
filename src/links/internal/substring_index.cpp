#include "substring_index.h"

namespace tevrak::links {

SubstringIndex::SubstringIndex() : states_(1) { rootEdges_.fill(kNone); }

void SubstringIndex::append(std::string_view text) {
  for (const char byte : text) appendByte(static_cast<unsigned char>(byte));
}

bool SubstringIndex::contains(std::string_view text) const noexcept {
  std::uint32_t state = 0;
  for (const char byte : text) {
    state = transition(state, static_cast<unsigned char>(byte));
    if (state == kNone) return false;
  }
  return true;
}

// The classic online construction (Blumer et al.): the new state ends every
// suffix of the text; states that lacked a transition on byte get one to
// it; where a suffix already continued with byte, the state it reaches is
// split when it also stands for longer strings.
void SubstringIndex::appendByte(unsigned char byte) {
  const auto current = static_cast<std::uint32_t>(states_.size());
  states_.push_back(State{states_[last_].length + 1, kNone, kNone});
  std::uint32_t state = last_;
  while (state != kNone && transition(state, byte) == kNone) {
    setTransition(state, byte, current);
    state = states_[state].link;
  }
  if (state == kNone) {
    states_[current].link = 0;
  } else {
    const std::uint32_t next = transition(state, byte);
    if (states_[state].length + 1 == states_[next].length) {
      states_[current].link = next;
    } else {
      const std::uint32_t clone = cloneOf(next, states_[state].length + 1);
      while (state != kNone && transition(state, byte) == next) {
        setTransition(state, byte, clone);
        state = states_[state].link;
      }
      states_[next].link = clone;
      states_[current].link = clone;
    }
  }
  last_ = current;
}

std::uint32_t SubstringIndex::transition(std::uint32_t state, unsigned char byte) const noexcept {
  if (state == 0) return rootEdges_[byte];
  for (std::uint32_t edge = states_[state].firstEdge; edge != kNone; edge = edges_[edge].next) {
    if (edges_[edge].byte == byte) return edges_[edge].target;
  }
  return kNone;
}

void SubstringIndex::setTransition(std::uint32_t state, unsigned char byte, std::uint32_t target) {
  if (state == 0) {
    rootEdges_[byte] = target;
    return;
  }
  for (std::uint32_t edge = states_[state].firstEdge; edge != kNone; edge = edges_[edge].next) {
    if (edges_[edge].byte == byte) {
      edges_[edge].target = target;
      return;
    }
  }
  edges_.push_back(Edge{target, states_[state].firstEdge, byte});
  states_[state].firstEdge = static_cast<std::uint32_t>(edges_.size() - 1);
}

std::uint32_t SubstringIndex::cloneOf(std::uint32_t state, std::uint32_t length) {
  const auto clone = static_cast<std::uint32_t>(states_.size());
  // Never the first state, which no transition leads to.
  states_.push_back(State{length, states_[state].link, kNone});
  for (std::uint32_t edge = states_[state].firstEdge; edge != kNone; edge = edges_[edge].next) {
    const Edge copy = edges_[edge];
    edges_.push_back(Edge{copy.target, states_[clone].firstEdge, copy.byte});
    states_[clone].firstEdge = static_cast<std::uint32_t>(edges_.size() - 1);
  }
  return clone;
}

}  // namespace tevrak::links
