// RedisReply: sole owner of one hiredis reply, and ReplyView, a look into
// it or into one of its elements that lives no longer than the reply.
#pragma once

#include <hiredis/hiredis.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tevrak::distributed {

class ReplyView {
 public:
  explicit ReplyView(const redisReply* reply) noexcept : reply_(reply) {}

  bool isNil() const noexcept { return !reply_ || reply_->type == REDIS_REPLY_NIL; }
  bool isError() const noexcept { return reply_ && reply_->type == REDIS_REPLY_ERROR; }
  bool isArray() const noexcept { return reply_ && reply_->type == REDIS_REPLY_ARRAY; }
  bool isInteger() const noexcept { return reply_ && reply_->type == REDIS_REPLY_INTEGER; }
  // A bulk string, a status or an error's text; empty for the rest.
  std::string_view text() const noexcept;
  long long integer() const noexcept { return isInteger() ? reply_->integer : 0; }
  // An array's length; 0 for the rest.
  std::size_t size() const noexcept { return isArray() ? reply_->elements : 0; }
  // A nil view past the end.
  ReplyView operator[](std::size_t index) const noexcept;

 private:
  const redisReply* reply_;
};

class RedisReply {
 public:
  explicit RedisReply(redisReply* reply) noexcept : reply_(reply) {}
  ReplyView view() const noexcept { return ReplyView(reply_.get()); }
  bool isError() const noexcept { return view().isError(); }

 private:
  struct Free {
    void operator()(redisReply* reply) const noexcept { freeReplyObject(reply); }
  };
  std::unique_ptr<redisReply, Free> reply_;
};

}  // namespace tevrak::distributed
