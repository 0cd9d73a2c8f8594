/*
 * Runs a script by its digest: run loads the source while digest_ is empty, sends EVALSHA and, on
 * NOSCRIPT, clears the digest and goes round once more.
 */
#include "distributed/redis_script.h"

namespace tevrak::distributed {

void RedisScript::load(RedisConnection& connection) {
  const RedisReply reply = connection.command({"SCRIPT", "LOAD", source_});
  digest_ = std::string(reply.view().text());
}

RedisReply RedisScript::run(RedisConnection& connection, const std::vector<std::string>& keys,
                            const std::vector<std::string>& arguments) {
  for (int attempt = 0;; ++attempt) {
    if (digest_.empty()) load(connection);
    // The key count tells Redis where the keys end: two keys and one argument give EVALSHA,
    // digest, 2, k1, k2, a1.
    std::vector<std::string> command{"EVALSHA", digest_, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), arguments.begin(), arguments.end());
    RedisReply reply = connection.tryCommand(command);
    // A second NOSCRIPT is thrown like other errors, so the loop ends.
    if (reply.isError() && reply.view().text().starts_with("NOSCRIPT") && attempt == 0) {
      digest_.clear();
      continue;
    }
    if (reply.isError()) throwReplyError("a script", reply);
    return reply;
  }
}

}  // namespace tevrak::distributed
