// Input-line histories: lists of recently entered texts, shared program-wide by their numeric id.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A dialog's input line names a history list by id; every input line with the same id, in any dialog,
// offers the same list. Entry 0 is the most recent. Adding a text already in the list moves it to the front,
// so a list holds no duplicates. Ids are wider than a byte: programs use numbers such as 1005.
void historyAdd(int id, std::string_view text);
std::size_t historyCount(int id);
// Answers an empty string for an index past the end.
const std::string& historyStr(int id, std::size_t index);
// Forgets every list (used by tests and at program end).
void clearHistory();

// Each list keeps at most this many entries; the oldest falls off.
inline constexpr std::size_t historyListLimit = 32;
