#pragma once

#include <string>
#include <vector>

// Takes "--dpi N" out of args and returns N; kDefaultPngDpi when args has none.
// Raises UsageError when N is missing or not a whole number.
int TakeDpiOption(std::vector<std::string>& args);
