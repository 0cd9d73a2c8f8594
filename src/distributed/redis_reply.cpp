/*
 * Reads hiredis replies without a type check first: a null reply, another type or an index past
 * the end gives empty text or a nil view, so lookups can be chained.
 */
#include "distributed/redis_reply.h"

namespace tevrak::distributed {

std::string_view ReplyView::text() const noexcept {
  if (!reply_) return {};
  switch (reply_->type) {
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      return std::string_view(reply_->str, reply_->len);
    default:
      return {};
  }
}

ReplyView ReplyView::operator[](std::size_t index) const noexcept {
  if (index >= size()) return ReplyView(nullptr);
  return ReplyView(reply_->element[index]);
}

}  // namespace tevrak::distributed
