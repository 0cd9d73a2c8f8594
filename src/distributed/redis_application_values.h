// RedisApplicationValues: an application store's values in one Redis hash,
// so that several servers behind a load balancer share one web
// application's state. Each get is one HGET and each put one HSET, atomic
// on the server as the local store's are in its process; a value is kept
// as the JSON of its Variant with the name as it was last written.
#pragma once

#include <memory>
#include <string>

#include "automation/mutex.h"
#include "distributed/redis_connection.h"
#include "host/application_values.h"

namespace tevrak::distributed {

class RedisApplicationValues final : public host::ApplicationValues {
 public:
  // Connects (throws the connection's AutomationError); the values of
  // application NAME live in the hash "tevrak:application:NAME".
  RedisApplicationValues(ConnectionOptions connection, const std::string& application);

  automation::Variant get(std::string_view name) override;
  void put(std::string_view name, const automation::Variant& value) override;
  std::vector<std::pair<std::string, automation::Variant>> contents() const override;

 private:
  // One connection for every page of this process, one command at a time.
  mutable automation::Mutex mutex_;
  std::unique_ptr<RedisConnection> connection_ PT_GUARDED_BY(mutex_);
  const std::string key_;
};

}  // namespace tevrak::distributed
