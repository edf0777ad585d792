// Input-line histories kept in memory for the life of the process.
#include "tv/history_store.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

// A function-local static, built on first use. A list for an id comes into being the first time
// the map is indexed by that id.
std::map<int, std::deque<std::string>>& historyLists() {
    static std::map<int, std::deque<std::string>> lists;
    return lists;
}

} // namespace

// Empty text is never stored. An equal entry is removed before the new one goes to the front, and
// the oldest entry drops off past the limit. Example: [b, a] plus a gives [a, b].
void historyAdd(int id, std::string_view text) {
    if (text.empty()) return;
    auto& list = historyLists()[id];
    auto same = std::find(list.begin(), list.end(), text);
    if (same != list.end()) list.erase(same);
    list.emplace_front(text);
    if (list.size() > historyListLimit) list.pop_back();
}

std::size_t historyCount(int id) {
    auto found = historyLists().find(id);
    return found == historyLists().end() ? 0 : found->second.size();
}

// Out-of-range requests get a static empty string, so the returned reference always refers to a
// living object.
const std::string& historyStr(int id, std::size_t index) {
    static const std::string none;
    auto found = historyLists().find(id);
    if (found == historyLists().end() || index >= found->second.size()) return none;
    return found->second[index];
}

void clearHistory() {
    historyLists().clear();
}
