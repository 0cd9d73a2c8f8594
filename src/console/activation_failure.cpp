/*
 * Joins the command's name, the component's ProgID and the error's description into one message,
 * with the set-up hint on a second line.
 */
#include "console/activation_failure.h"

#include "interface/friend_link_identity.h"

namespace tevrak::console {

std::string activationFailureText(std::string_view prefix, std::string_view description) {
  return std::string(prefix) + ": cannot create " + component::kProgId + ": " + std::string(description) +
         "\n(run scripts/setup, or point TEVRAK_REGISTRY at the registry that holds it)";
}

}  // namespace tevrak::console
