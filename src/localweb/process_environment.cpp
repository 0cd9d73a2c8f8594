#include "tools/process_environment.h"

#include <stdlib.h>

namespace tevrak::tools {

void setForThisProcess(const localweb::EnvironmentChange& change) {
  for (const localweb::EnvironmentVariable& variable : change) {
    if (variable.value) {
      ::setenv(variable.name.c_str(), variable.value->c_str(), 1);
    } else {
      ::unsetenv(variable.name.c_str());
    }
  }
}

}  // namespace tevrak::tools
