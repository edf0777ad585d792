// The help text that the file viewer shows on F1.
#pragma once

#include <span>
#include <string_view>

// One entry per line; a tab in a help line stands for two spaces.
extern const std::span<const std::string_view> helpLines;
