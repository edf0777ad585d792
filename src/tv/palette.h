// A view's palette: entry i (from 1) names an entry of the owner's palette, or at the top an attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TPalette {
public:
    TPalette() = default;
    TPalette(const char* entries, int length) : data(entries, static_cast<size_t>(length)) {}
    explicit TPalette(std::string_view entries) : data(entries) {}

    int size() const { return static_cast<int>(data.size()); }
    // Entries count from 1, as palette indexes do.
    uint8_t operator[](int index) const { return static_cast<uint8_t>(data[static_cast<size_t>(index - 1)]); }
    uint8_t& at(int index) { return reinterpret_cast<uint8_t&>(data[static_cast<size_t>(index - 1)]); }

private:
    std::string data;
};
