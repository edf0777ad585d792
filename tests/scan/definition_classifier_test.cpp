// Which occurrences a scan marks as definitions: a table of small C snippets.
#include "scan/scan_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "name@line" per occurrence marked as a definition, in file order.
std::string definitionsIn(std::string_view text, std::size_t bufferSize = SourceScanner::defaultBufferSize) {
    // A small buffer is filled a byte at a time, so that every run of punctuation comes in pieces.
    MemoryByteSource source(text, bufferSize < 16 ? 1 : SIZE_MAX);
    FileScanRecord record;
    recordScan(source, record, bufferSize);
    std::string out;
    for (std::uint32_t i : record.definitions) {
        const auto& occurrence = record.occurrences[i];
        out += std::string(record.nameOf(occurrence)) + "@" + std::to_string(occurrence.line) + " ";
    }
    return out;
}

struct Case {
    const char* input;
    const char* definitions;
};

void expectDefinitions(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(definitionsIn(c.input), c.definitions) << c.input;
        EXPECT_EQ(definitionsIn(c.input, 2), c.definitions) << c.input << " (small buffer)";
    }
}

TEST(DefinitionClassifier, FunctionsAreDefinedByTheirBodyNotByPrototypesOrCalls) {
    expectDefinitions({
        {"int f(int a) { return g(a); }", "f@0 "},
        {"int f(int a);", ""},
        {"static inline unsigned long\nf(void)\n{\n}", "f@1 "},
        {"void f(void) __attribute__((noreturn));", ""},
        {"int __attribute__((weak)) f(void) { }", "f@0 "},
        {"__printf(1, 2) int f(const char *fmt, ...) { }", "f@0 "},
        {"int f(void)\n__acquires(lock)\n{\n}", "f@0 "},
        {"SYSCALL_DEFINE1(close, int, fd) { }", "SYSCALL_DEFINE1@0 "},
        {"struct s *f(struct t *p) { }", "f@0 "},
        {"void f(int (*cb)(int)) { g(); }\nint h;", "f@0 h@1 "},
        {"int f() { { } }\nint after;", "f@0 after@1 "},
        // Statements in a body pass with only their parentheses counted, also when they do not close.
        {"void f(void) { if ((a) && b(c)) { x = (y); }\n struct s { int m; } v; g((; }\nint after;",
         "f@0 s@1 after@2 "},
        {"void f(void) { x = (struct t { int m; }) { 1 }; }", "f@0 t@0 "},
        {"EXPORT_SYMBOL(f);\nmodule_init(init);", ""},
    });
}

TEST(DefinitionClassifier, KAndRDefinitionsKeepTheirFunction) {
    expectDefinitions({
        {"int f(a, b)\nint a;\nchar *b;\n{\n}\nint after;", "f@0 after@5 "},
        {"int f(a, b) int a, b; { }", "f@0 "},
        // A macro call with only names inside and a `;` after it is no K&R list, nor with one word after it.
        {"static DEFINE_MUTEX(lock);\nint x;", "x@1 "},
        {"static DECLARE_BITMAP(mask, N) __read_mostly;\nstatic unsigned long flag;", "flag@1 "},
        // A macro call without its `;` before the next declaration.
        {"subsys_initcall(init)\nstatic inline int f(void) { }", "f@1 "},
        {"PAGEFLAG(a, b, c)\n\tTESTFLAG(a, b, c)\nstatic int g(void) { }\nstatic int x;", "g@2 x@3 "},
        {"int f(a) __attribute__((x));\nint y;", "y@1 "},
    });
}

TEST(DefinitionClassifier, MacrosWithAndWithoutParameters) {
    expectDefinitions({
        {"#define A 1\n#define B(x, y) ((x) + (y))\n# define C\n#undef A", "A@0 B@1 C@2 "},
        {"#define LONG(a) \\\n\tdo { int inner; } while (0)\nint after;", "LONG@0 after@2 "},
        {"#define X /* a\n comment */ 1\nint y;", "X@0 y@2 "},
        // A backslash before an empty line continues the directive onto that line only.
        {"#define A(x) \\\n\tB(x) \\\n\n#define C 1", "A@0 C@3 "},
        {"#include <foo.h>\n#if defined(A) && B\n#endif", ""},
        // A `#` in the middle of a line starts nothing.
        {"int a = b # c;", "a@0 "},
    });
}

TEST(DefinitionClassifier, TagsFollowedByABodyAtAnyDepth) {
    expectDefinitions({
        {"struct a { struct b { int x; } y; union c { int z; } w; };", "a@0 b@0 c@0 "},
        {"struct fwd;\nstruct s *p;\nvoid f(struct s *q);", "p@1 "},
        {"struct __attribute__((packed)) s { int a; };", "s@0 "},
        {"struct s { int a; } __packed;", "s@0 __packed@0 "},
        {"void f(void) { struct local { int m; } v; }", "f@0 local@0 "},
        {"struct class { int a; };\nclass C { int b; };", "class@0 C@1 "},
        // An attribute macro between keyword and name: the last word names the tag.
        {"struct __packed timing { int a; };\nstruct s v;", "timing@0 v@1 "},
        {"struct s f(int a) { }", "f@0 "},
        // A tag inside a macro's arguments, and a brace much later at that depth.
        {"EVENT(x, PROTO(struct regs *r), ASSIGN({ r = 0; }));", ""},
    });
}

TEST(DefinitionClassifier, EnumeratorsOfNamedAndAnonymousEnums) {
    expectDefinitions({
        {"enum color { RED = 1 << 2, GREEN = (3, 4), BLUE, };", "color@0 RED@0 GREEN@0 BLUE@0 "},
        {"enum { A, B = sizeof(struct s), C } e;", "A@0 B@0 C@0 e@0 "},
        {"enum color c = RED;", "c@0 "},
        {"void f(void) { enum { L1, L2 }; }", "f@0 L1@0 L2@0 "},
    });
}

TEST(DefinitionClassifier, TypedefsIncludingFunctionPointers) {
    expectDefinitions({
        {"typedef unsigned int __bitwise gfp_t;", "gfp_t@0 "},
        {"typedef int (*fn_t)(int);", "fn_t@0 "},
        {"typedef void ftype(int);", "ftype@0 "},
        {"typedef int (*table_t[3])(void);", "table_t@0 "},
        {"typedef long (round_t)(unsigned long rate);", "round_t@0 "},
        {"typedef bool (*pred_t)(void *arg);\nstatic bool (*check)(int) = f;", "pred_t@0 check@1 "},
        {"typedef struct s4 { int z; } s4_t, *s4p_t;", "s4@0 s4_t@0 s4p_t@0 "},
        {"typedef struct { int q; } anon_t;", "anon_t@0 "},
        {"typedef struct s s;", "s@0 "},
        {"void f(void) { typedef int local_t; int v; }", "f@0 local_t@0 "},
    });
}

TEST(DefinitionClassifier, VariablesAtFileScopeWithoutExtern) {
    expectDefinitions({
        {"int a1, *a2, a3[N], (*a4)(int);", "a1@0 a2@0 a3@0 a4@0 "},
        {"extern int x;\nextern struct s y;", ""},
        {"static const struct ops o = { .open = f, .n = { 1, 2 } }, p;", "o@0 p@0 "},
        {"unsigned long x __read_mostly;", "__read_mostly@0 "},
        {"static const char * const tbl[] __initconst = { \"x\" };", "tbl@0 "},
        {"void proto(int x), (*fp)(void);", "fp@0 "},
        {"int (*const cfp)(void) = 0;", "cfp@0 "},
        {"struct s { int a; } v = { 1 }, *w;", "s@0 v@0 w@0 "},
        {"DECLARE_BITMAP(bits, 10);\nasm(\".section x\");\n_Static_assert(1, \"x\");", ""},
        {"int f(void) { int local; static int kept; }", "f@0 "},
        {"int x = a == b, y = c <= d;", "x@0 y@0 "},
        // Before, a `!=` cut between two pieces of a run (the small buffer cuts every run) read as `=` and
        // made the name before it a variable.
        {"sizeof line, stdin) != NULL)\n run(&inv, line);", "line@0 "},
        {"typeof(x) y;\n__attribute__((z)) int w;", "y@0 w@1 "},
        {"static struct attr a = ATTR(name), *b = (c);", "a@0 b@0 "},
        // Bare names in a list (a file meant to be included into an initializer) declare nothing.
        {"#ifdef A\nname_a,\n#endif\nname_b,\nname_c,", ""},
        {"extern \"C\" {\nint inside;\n}\nnamespace n { int g(void) { } }", "inside@1 g@3 "},
    });
}

TEST(DefinitionClassifier, ConditionalsAndIfZero) {
    expectDefinitions({
        // Code inside #if 0 is read like any other.
        {"#if 0\nint zero;\n#else\nint other;\n#endif", "zero@1 other@3 "},
        {"#ifdef X\nextern int f(void);\n#else\nstatic inline int f(void) { return 0; }\n#endif\nint after;",
         "f@3 after@5 "},
        // Two openings of one body: the second is not read, and the depth stays right.
        {"#ifdef A\nint g(int a) {\n#else\n#define IN_ELSE\nint g(int a, int b) {\n#endif\n}\nint after;",
         "g@1 after@7 "},
        {"struct s {\n#ifdef B\nint a;\n};\n#else\nint b;\n};\n#endif\nint after;", "s@0 after@8 "},
        // Prose in the first branch leaves a parenthesis open; the reading goes on from the other.
        {"#if !defined(__GNUC__)\n  This needs gcc (\"packed\n#else\n#endif\ntypedef char s8;", "s8@4 "},
    });
}

TEST(DefinitionClassifier, CommentsAndLiteralsHideTheirContent) {
    expectDefinitions({
        {"/* int a; */ int b; // int c;\nint d;", "b@0 d@1 "},
        {"char *s = \"int x;\"; char c = '{';", "s@0 c@0 "},
        {"int a /* { */ ;\nint b;", "a@0 b@1 "},
        // A `//` in a block comment (a URL) is comment too, though the scan records the words after it.
        {"/* see http://x.org\n int a; */ int b;", "b@1 "},
    });
}

TEST(DefinitionClassifier, UnbalancedInputStaysBounded) {
    std::string deep(100000, '{');
    EXPECT_EQ(definitionsIn(deep + std::string(100000, '}') + " int x;"), "x@0 ");
    std::string conditionals;
    for (int i = 0; i < 1000; ++i)
        conditionals += "#if A\n";
    EXPECT_EQ(definitionsIn(conditionals + "int y;\n"), "y@1000 ");
    EXPECT_EQ(definitionsIn("} } ) ) ] int z;"), "z@0 ");
}

} // namespace
