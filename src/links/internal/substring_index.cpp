#include "substring_index.h"

namespace tevrak::links {

namespace {

// States of this length or less keep a table of transitions.
constexpr std::uint32_t kTabledLength = 1;

}  // namespace

SubstringIndex::SubstringIndex() { newState(0, kNone); }

std::uint32_t SubstringIndex::newState(std::uint32_t length, std::uint32_t link) {
  State state{length, link, kNone, kNone};
  if (length <= kTabledLength) {
    state.table = static_cast<std::uint32_t>(tables_.size());
    tables_.emplace_back().fill(kNone);
  }
  states_.push_back(state);
  return static_cast<std::uint32_t>(states_.size() - 1);
}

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
  const std::uint32_t current = newState(states_[last_].length + 1, kNone);
  std::uint32_t state = last_;
  std::uint32_t next = kNone;
  for (; state != kNone; state = states_[state].link) {
    next = transition(state, byte);
    if (next != kNone) break;
    addTransition(state, byte, current);
  }
  last_ = current;
  if (state == kNone) {
    states_[current].link = 0;
  } else if (states_[state].length + 1 == states_[next].length) {
    states_[current].link = next;
  } else {
    const std::uint32_t clone = cloneOf(next, states_[state].length + 1);
    while (state != kNone && redirect(state, byte, next, clone)) state = states_[state].link;
    states_[next].link = clone;
    states_[current].link = clone;
  }
}

std::uint32_t SubstringIndex::transition(std::uint32_t state, unsigned char byte) const noexcept {
  if (states_[state].table != kNone) return tables_[states_[state].table][byte];
  for (std::uint32_t edge = states_[state].firstEdge; edge != kNone; edge = edges_[edge].next) {
    if (edges_[edge].byte == byte) return edges_[edge].target;
  }
  return kNone;
}

bool SubstringIndex::redirect(std::uint32_t state, unsigned char byte, std::uint32_t from, std::uint32_t to) {
  if (states_[state].table != kNone) {
    std::uint32_t& target = tables_[states_[state].table][byte];
    if (target != from) return false;
    target = to;
    return true;
  }
  for (std::uint32_t edge = states_[state].firstEdge; edge != kNone; edge = edges_[edge].next) {
    if (edges_[edge].byte == byte) {
      if (edges_[edge].target != from) return false;
      edges_[edge].target = to;
      return true;
    }
  }
  return false;
}

void SubstringIndex::addTransition(std::uint32_t state, unsigned char byte, std::uint32_t target) {
  if (states_[state].table != kNone) {
    tables_[states_[state].table][byte] = target;
    return;
  }
  edges_.push_back(Edge{target, states_[state].firstEdge, byte});
  states_[state].firstEdge = static_cast<std::uint32_t>(edges_.size() - 1);
}

std::uint32_t SubstringIndex::cloneOf(std::uint32_t state, std::uint32_t length) {
  const std::uint32_t clone = newState(length, states_[state].link);
  // The state split is longer than its clone, so at least two bytes long:
  // its transitions are a list.
  for (std::uint32_t edge = states_[state].firstEdge; edge != kNone; edge = edges_[edge].next) {
    const Edge copy = edges_[edge];
    addTransition(clone, copy.byte, copy.target);
  }
  return clone;
}

}  // namespace tevrak::links
