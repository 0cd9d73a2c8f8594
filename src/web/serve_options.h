// ServeOptions: how `tevrak serve` runs: where it listens, how many
// requests it answers at once, which folder of script pages it serves and
// how long a page's script may run.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/connection_limits.h"

namespace tevrak::web {

struct ListenAddress {
  std::string host = "127.0.0.1";  // an IPv6 address without brackets
  int port = 8080;                 // 0: any free port
};

// "ADDR:PORT", "[IPv6]:PORT" or ":PORT" (the default address). Throws
// AutomationError (invalid argument) for anything else.
ListenAddress parseListenAddress(std::string_view text);

// Whether the address is one of this machine's loopback addresses, so that
// only its own users can reach the server.
bool isLoopbackAddress(std::string_view host) noexcept;

struct ServeOptions {
  ListenAddress listen;
  unsigned jobs = 16;                // worker threads, each with its own script engine
  std::filesystem::path pages;       // the script pages and their files
  std::filesystem::path linkImages;  // served as /linkimg/ when the pages have none
  std::chrono::milliseconds scriptTimeout{60000};
  // Needed beyond loopback (see web/access_token.h); empty on loopback lets
  // every request in.
  std::string token;
  // Beyond loopback the pages' requests keep to public addresses
  // (platform/public_address.h) unless this is set.
  bool allowPrivate = false;
  // Set: keep to public addresses or not, wherever the server listens (for
  // tests, which listen on loopback).
  std::optional<bool> publicAddressesOnly;
  // Requests a minute from one client; 0 for no limit.
  unsigned ratePerMinute = 600;
  // Names beyond localhost and the server's addresses that requests may
  // give as their Host (web/host_guard.h).
  std::vector<std::string> hostNames;
  ConnectionLimits connections;
  // Connections open at once from one client address: set, this (0 for no
  // limit); else connections.perClient beyond loopback and none on it.
  std::optional<std::size_t> connectionsPerClient;
};

// Whether the pages' requests keep to public addresses.
bool keepsToPublicAddresses(const ServeOptions& options) noexcept;

}  // namespace tevrak::web
