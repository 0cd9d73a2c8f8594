// Visibility of the symbols that a shared library of this project offers to
// others. Everything else is hidden (the build sets -fvisibility=hidden).
#pragma once

#define TEVRAK_EXPORT __attribute__((visibility("default")))
