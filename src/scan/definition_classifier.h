// Tells the occurrences that define an identifier from those that use it, from one file's token stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A small state machine over the tokens outside comments, in the spirit of ctags and cscope: brace and
// parenthesis depth, the declaration being read and the preprocessor line. It never reads the bytes
// again and never looks ahead: a name whose role shows only later (a function name at the `{` after its
// parameters) is marked when that comes.
//
// Definitions: the name after `#define`; a function name at file scope whose parameter list is followed
// by `{` (K&R parameter declarations and attributes may stand between); a struct, union, enum (or class)
// tag followed by `{`; an enumerator; the name a typedef declares, also in `(*name)(...)` form; a
// variable declared at file scope without `extern`. Every other occurrence is a use. Code inside `#if 0`
// is read like any other; after `#else` or `#elif` the braces and the declaration go back to where they
// stood at the `#if`, and after `#endif` they stand as the first branch that closed what it opened left
// them (else as the first branch did); when the first branch leaves a brace open (alternative openings of
// one body), the other branches are not read.
class DefinitionClassifier {
public:
    // Occurrence indexes of the definitions found are appended to `definitions`, in no particular order.
    explicit DefinitionClassifier(std::vector<std::uint32_t>& definitions);
    ~DefinitionClassifier();
    DefinitionClassifier(const DefinitionClassifier&) = delete;
    DefinitionClassifier& operator=(const DefinitionClassifier&) = delete;

    // Stands for the occurrence of a name in code that the scan does not record.
    static constexpr std::uint32_t noOccurrence = UINT32_MAX;

    // The tokens outside comments in order, each with the line it ends on.
    void identifier(std::string_view text, std::uint32_t line, std::uint32_t occurrence);
    void keyword(std::string_view text, std::uint32_t line);
    // A literal or a number.
    void value(std::uint32_t line);
    // One-character tokens standing together on one line, blanks included.
    void punctuation(std::string_view run, std::uint32_t line);

private:
    class Machine;
    std::unique_ptr<Machine> machine_;
};
