// RunningSites: the sites whose audits run now in the server, live or
// scheduled, so that the schedule never starts a site whose audit is
// already running. A live audit is counted but never refused: the user
// who asked for it wants to watch it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tevrak::web {

class RunningSites {
 public:
  // Counts the site as running until it goes.
  class Hold {
   public:
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

   private:
    friend class RunningSites;
    Hold(RunningSites& owner, std::string site) : owner_(owner), site_(std::move(site)) {}
    RunningSites& owner_;
    std::string site_;
  };

  RunningSites() = default;
  RunningSites(const RunningSites&) = delete;
  RunningSites& operator=(const RunningSites&) = delete;

  std::unique_ptr<Hold> hold(const std::string& site);
  // A hold when no audit of the site runs; null when one does.
  std::unique_ptr<Hold> holdAlone(const std::string& site);
  bool running(const std::string& site) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int> counts_;
};

}  // namespace tevrak::web
