// List models over collections of strings.
#include "tv/listmodel.h"

namespace {

std::string stringAt(const TCollection* strings, ccIndex item) {
    if (!strings || item < 0 || item >= strings->getCount()) return {};
    const auto* text = static_cast<const char*>(strings->at(item));
    // The whole text: the viewer cuts by screen cells, which a byte cut here could split.
    return text ? std::string(text) : std::string();
}

} // namespace

ccIndex TStringListModel::itemCount() const {
    return strings ? strings->getCount() : 0;
}

std::string TStringListModel::itemText(ccIndex item, int) const {
    return stringAt(strings, item);
}

ccIndex TSortedStringListModel::itemCount() const {
    return strings ? strings->getCount() : 0;
}

std::string TSortedStringListModel::itemText(ccIndex item, int) const {
    return stringAt(strings, item);
}

ccIndex TSortedStringListModel::firstNotLess(std::string_view text) const {
    if (!strings) return 0;
    const std::string key(text);
    ccIndex index = strings->getCount();
    strings->search(key.c_str(), index);
    return index;
}
