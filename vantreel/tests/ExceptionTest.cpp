/*
 * Checks what Vtl::Exception records, how it describes itself, and the helpers for stack traces,
 * error texts, log lines and function names. Construction writes to standard output, so most tests
 * build their exceptions inside quietly, which captures that output, and keep them in a unique_ptr
 * for use afterwards. headOf cuts the stack trace off a description so that its lines can be
 * compared exactly. The trace tests need real call frames, which is why their helper functions are
 * kept from being inlined or turned into jumps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pqxx/except>

#include "VtlException.h"

using Lines = std::vector<std::string>;

namespace
{
    // A line break at the end of the text adds no empty last line, because getline ends there.
    Lines linesOf(const std::string& text)
    {
        Lines lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The lines of a description above its stack trace.
    Lines headOf(const Vtl::Exception& e)
    {
        Lines lines = linesOf(e.to_string());
        // Writing the condition as i + 1 < size keeps the unsigned arithmetic valid for an empty
        // list. The blank line above the heading is cut off too; without a heading all lines are
        // returned.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].empty() && lines[i + 1] == "The backtrace is:")
            {
                lines.resize(i);
                break;
            }
        return lines;
    }

    // Compares whole lines, so blanks inside a line count.
    bool contains(const Lines& lines, const std::string& line)
    {
        for (const auto& l : lines)
            if (l == line)
                return true;
        return false;
    }

    std::string quietly(const std::function<void()>& body)
    {
        // GoogleTest allows one capture of standard output at a time, so calls of quietly must not
        // be nested. An exception leaving body would skip the end of the capture; bodies that
        // expect one therefore catch it themselves.
        testing::internal::CaptureStdout();
        body();
        return testing::internal::GetCapturedStdout();
    }

    // Gives the last test a member function of a local type in which VTL_FUNCTION is expanded.
    struct Widget
    {
        std::string where() const { return VTL_FUNCTION; }
    };
}

// Outside any anonymous namespace and never inlined, so that the stack trace can name them.
__attribute__((noinline, noipa)) int vtlTestThrowDeep(int depth)
{
    // A call with depth n puts n + 1 frames of this function on the stack before the throw: depth
    // 2 gives three.
    if (depth > 0)
    {
        int result = vtlTestThrowDeep(depth - 1);
        // Keeps the compiler from turning the recursion into a loop.
        asm volatile("" : "+r"(result));
        return result + 1;
    }
    throw Vtl::Exception(VTL_HERE, "deep failure");
}

__attribute__((noinline, noipa)) int vtlTestCallsThrower(int depth)
{
    const int result = vtlTestThrowDeep(depth);
    // The addition leaves work to do after the call, so the call cannot become a jump that would
    // remove this frame from the trace.
    return result + 1;
}

TEST(VtlException, DescribesItselfLineByLine)
{
    Vtl::Exception* made = nullptr;
    const std::string out = quietly([&] {
        // Set right before the construction, because the exception records the errno it finds as
        // previous_errno.
        errno = ENOENT;
        // The message and the SQL are untidy on purpose: the expectations below want the message
        // trimmed and tabs, line breaks and runs of blanks in the SQL reduced to single blanks.
        made = new Vtl::Exception("KV::get_named_cost", "/home/build/kelvane/src/KVCost.cpp", 42, "  missing cost \n",
                                  "SELECT\tcost\r\nFROM   named_costs ");
    });
    // Takes ownership, so the object is freed even when an ASSERT leaves the test early.
    const std::unique_ptr<Vtl::Exception> e(made);

    EXPECT_STREQ(e->what(), "missing cost");
    EXPECT_EQ(e->sql, "SELECT cost FROM named_costs");
    EXPECT_EQ(e->error_type, "Vtl::Exception");
    EXPECT_TRUE(e->needs_reporting);
    EXPECT_EQ(e->previous_errno, ENOENT);
    EXPECT_EQ(e->windows_error, 0u);
    EXPECT_EQ(e->thread_name, "");

    const Lines head = headOf(*e);
    // An ASSERT and not an EXPECT, since the indexes up to 11 below are valid only with twelve
    // lines.
    ASSERT_EQ(head.size(), 12u) << e->to_string();
    EXPECT_EQ(head[0], "A SQL error occurred.");
    // rfind with position 0 can match only at the start, so this tests for a prefix. The contact
    // itself is left open.
    EXPECT_EQ(head[1].rfind("Please try again, or contact ", 0), 0u) << head[1];
    EXPECT_NE(head[1].find('('), std::string::npos) << "the contact's address in brackets: " << head[1];
    EXPECT_EQ(head[2], "");
    EXPECT_EQ(head[3], "The error type is:  Vtl::Exception");
    EXPECT_EQ(head[4], "The error text is:  missing cost");
    EXPECT_EQ(head[5], "Previous errno:     2 [No such file or directory]");
    EXPECT_EQ(head[6], "");
    EXPECT_EQ(head[7], "The SQL query that generated the error is:");
    EXPECT_EQ(head[8], "SELECT cost FROM named_costs");
    EXPECT_EQ(head[9], "");
    // The leading directories are left out of the description, and the line number follows after
    // "#".
    EXPECT_EQ(head[10], "Source file name:   /src/KVCost.cpp, #42");
    EXPECT_EQ(head[11], "Function name:      KV::get_named_cost");
    EXPECT_EQ(e->describe(), e->to_string());

    // Made once, written once: "P=2, M=" and the description (the trace was taken at construction).
    EXPECT_EQ(out, "P=2, M=" + e->to_string() + "\n");
}

TEST(VtlException, OptionalLines)
{
    std::unique_ptr<Vtl::Exception> plain, multi, no_line, short_path;
    // Each exception leaves out or varies something: no file, no function and a message of two
    // lines, a negative line number, and a short relative path.
    quietly([&] {
        plain.reset(new Vtl::Exception("f", "", 7, "text"));
        multi.reset(new Vtl::Exception("", "C:\\kelvane\\ostravik\\src\\KVMain.cpp", 0, "first\nsecond"));
        no_line.reset(new Vtl::Exception("g", "/a/b/c/d.cpp", -3, "x"));
        short_path.reset(new Vtl::Exception("h", "src/KVMain.cpp", 9, "x"));
    });

    const Lines p = headOf(*plain);
    EXPECT_EQ(p[0], "An error occurred.");
    EXPECT_FALSE(contains(p, "The SQL query that generated the error is:"));
    // Works on a copy with errno cleared, because the errno found at construction depends on what
    // ran before.
    Vtl::Exception no_errno = *plain;
    no_errno.previous_errno = 0;
    for (const auto& line : headOf(no_errno))
        EXPECT_NE(line.rfind("Previous errno:", 0), 0u) << "errno 0, no errno line";
    for (const auto& line : p)
        EXPECT_NE(line.rfind("Source file name:", 0), 0u) << "no file, no file line";
    EXPECT_TRUE(contains(p, "Function name:      f"));

    const Lines m = headOf(*multi);
    // With a message of several lines the label stands alone, and the message lines follow below
    // it.
    EXPECT_TRUE(contains(m, "The error text is:  "));
    EXPECT_TRUE(contains(m, "first"));
    EXPECT_TRUE(contains(m, "second"));
    EXPECT_TRUE(contains(m, "Source file name:   \\src\\KVMain.cpp")) << multi->to_string();
    for (const auto& line : m)
        EXPECT_NE(line.rfind("Function name:", 0), 0u) << "no function, no function line";

    // A line number of 0 or less is not shown, so neither this line nor the one with backslashes
    // ends in "#" and a number.
    EXPECT_TRUE(contains(headOf(*no_line), "Source file name:   /d.cpp"));
    EXPECT_TRUE(contains(headOf(*short_path), "Source file name:   src/KVMain.cpp, #9"));

    // The name is set after construction and still appears, so the description is made from the
    // current fields.
    Vtl::Exception with_thread = *plain;
    with_thread.thread_name = "list window loading";
    EXPECT_TRUE(contains(headOf(with_thread), "Thread name:        list window loading"));
}

TEST(VtlException, DefaultConstructedIsQuietAndEmpty)
{
    std::unique_ptr<Vtl::Exception> e;
    // Unlike the other constructors, the default one must log nothing.
    EXPECT_EQ(quietly([&] { e.reset(new Vtl::Exception()); }), "");
    EXPECT_FALSE(e->needs_reporting);
    EXPECT_TRUE(e->backtrace.empty());
    EXPECT_EQ(e->line, 0);
    EXPECT_EQ(e->previous_errno, 0);
    const Lines head = headOf(*e);
    // The error type is empty here: the two blanks after the label are followed directly by "
    // [Vtl::Exception]", which makes three blanks.
    EXPECT_TRUE(contains(head, "The error type is:   [Vtl::Exception]")) << e->to_string();
    // The stored trace is still empty, so these frames can only come from the call of to_string.
    EXPECT_NE(e->to_string().find("\nThe backtrace is:\n    "), std::string::npos)
        << "a trace is captured when it is described";
}

TEST(VtlException, CopiesKeepFramesAndFlag)
{
    std::unique_ptr<Vtl::Exception> original;
    quietly([&] { original.reset(new Vtl::Exception(VTL_HERE, "copy me", "SELECT 1")); });
    // Changed from its initial true, so that a copy which merely started afresh would be noticed.
    original->needs_reporting = false;
    const Vtl::Exception copy(*original);
    // Starts as an empty exception, so that the assignment has to bring over each field checked
    // below.
    Vtl::Exception assigned;
    assigned = *original;
    for (const Vtl::Exception* e : {&copy, static_cast<const Vtl::Exception*>(&assigned)})
    {
        EXPECT_FALSE(e->needs_reporting);
        EXPECT_EQ(e->backtrace, original->backtrace);
        EXPECT_FALSE(e->backtrace.empty());
        EXPECT_EQ(e->sql, "SELECT 1");
        EXPECT_STREQ(e->what(), "copy me");
        EXPECT_EQ(e->line, original->line);
        EXPECT_EQ(e->to_string(), original->to_string());
    }
    original->needs_reporting = true;
    // The frames must be copied whether the flag is set or not; above it was cleared, here it is
    // set.
    EXPECT_FALSE(Vtl::Exception(*original).backtrace.empty());
    EXPECT_TRUE(Vtl::Exception(*original).needs_reporting);
}

TEST(VtlException, WrapsStandardExceptionsWithBothTypeNames)
{
    std::unique_ptr<Vtl::Exception> e;
    try
    {
        // at() on an empty vector throws std::out_of_range.
        std::vector<int>().at(3);
    }
    catch (const std::exception& caught)
    {
        quietly([&] { e.reset(new Vtl::Exception(VTL_HERE, caught)); });
    }
    ASSERT_TRUE(e);
    // The exception was caught as std::exception, so the name must come from the type of the
    // object and not from that of the reference.
    EXPECT_EQ(e->error_type, "std::out_of_range");
    EXPECT_TRUE(e->needs_reporting);
    EXPECT_EQ(e->sql, "");
    // The wording belongs to the standard library, so only one word of it is expected.
    EXPECT_NE(std::string(e->what()).find("vector"), std::string::npos) << e->what();
    EXPECT_TRUE(contains(headOf(*e), "The error type is:  std::out_of_range [Vtl::Exception]")) << e->to_string();
}

TEST(VtlException, WrapsLibpqxxExceptions)
{
    // The message ends in a line break and the query mixes tabs, blanks and a line break, to show
    // what wrapping changes in each.
    const pqxx::syntax_error syntax("ERROR:  syntax error at or near \"SELEC\"\n",
                                    "SELEC\tname,  id\n  FROM\t\tcustomers ", "42601");
    std::unique_ptr<Vtl::Exception> from_concrete, from_base, broken;
    quietly([&] {
        from_concrete.reset(new Vtl::Exception(VTL_HERE, syntax));
        // Passed as the base type, the error must still yield its concrete type name and its
        // query, just as it does when passed directly.
        from_base.reset(new Vtl::Exception(VTL_HERE, static_cast<const pqxx::pqxx_exception&>(syntax)));
        broken.reset(new Vtl::Exception(VTL_HERE, pqxx::broken_connection("server went away")));
    });
    for (const Vtl::Exception* e : {from_concrete.get(), from_base.get()})
    {
        EXPECT_EQ(e->error_type, "pqxx::syntax_error");
        EXPECT_STREQ(e->what(), "ERROR:  syntax error at or near \"SELEC\"");
        // Tabs become blanks and blank runs shrink; line breaks and the ends stay.
        EXPECT_EQ(e->sql, "SELEC name, id\n FROM customers ");
        EXPECT_EQ(headOf(*e)[0], "A SQL error occurred.");
        EXPECT_TRUE(contains(headOf(*e), "The error type is:  pqxx::syntax_error [Vtl::Exception]"));
    }
    EXPECT_EQ(broken->error_type, "pqxx::broken_connection");
    // A broken connection carries no query, so the SQL stays empty.
    EXPECT_EQ(broken->sql, "");
    EXPECT_STREQ(broken->what(), "server went away");
}

namespace
{
    // In a sanitizer build backtrace() runs through the sanitizer's interceptor, which adds one frame
    // at the top of every capture.
#if defined(__SANITIZE_ADDRESS__)
    constexpr std::size_t sanitizer_frames = 1;
#else
    // Added to the frame indexes below, so that the same expectations hold in both kinds of build.
    constexpr std::size_t sanitizer_frames = 0;
#endif
}

TEST(VtlException, StackTraceNamesTheCallers)
{
    std::unique_ptr<Vtl::Exception> e;
    quietly([&] {
        try
        {
            vtlTestCallsThrower(2);
        }
        catch (const Vtl::Exception& caught)
        {
            // Copied inside the handler, because the caught object ends with it; the copy keeps
            // the frames taken at the throw.
            e.reset(new Vtl::Exception(caught));
        }
    });
    ASSERT_TRUE(e);
    // Drops the extra frame at the top. The min keeps the start within the list if the trace is
    // empty, so that the size check below reports it.
    const std::vector<std::string> frames(e->backtrace.begin() + std::min(sanitizer_frames, e->backtrace.size()),
                                          e->backtrace.end());
    // Five frames are needed for the indexes below: the constructor, three levels of recursion for
    // depth 2, and their caller.
    ASSERT_GE(frames.size(), 5u);
    EXPECT_LE(e->backtrace.size(), 20u);
    EXPECT_EQ(frames[0].rfind("Vtl::Exception::Exception(", 0), 0u) << "the first frame is the constructor: "
                                                                     << frames[0];
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(frames[i], "vtlTestThrowDeep(int)") << "frame " << i;
    EXPECT_EQ(frames[4], "vtlTestCallsThrower(int)");
    const std::string description = e->to_string();
    // Without an extra frame the constructor must follow the heading directly; with one it only
    // has to appear on a line of its own.
    EXPECT_NE(description.find(sanitizer_frames == 0 ? "\nThe backtrace is:\n    Vtl::Exception::Exception("
                                                      : "\n    Vtl::Exception::Exception("),
              std::string::npos);
    EXPECT_NE(description.find("\n    vtlTestCallsThrower(int)\n"), std::string::npos) << description;
    EXPECT_EQ(e->function, "vtlTestThrowDeep");
    // The field keeps the full path; only the description shortens it.
    EXPECT_EQ(e->file, __FILE__);
    EXPECT_GT(e->line, 0);
}

TEST(VtlException, StackTraceKeepsTwentyFrames)
{
    std::unique_ptr<Vtl::Exception> e;
    quietly([&] {
        try
        {
            // Depth 40 puts 41 frames of the recursion on the stack, more than a trace holds, so
            // the twentieth frame is still inside the recursion and the outer caller is cut off.
            vtlTestCallsThrower(40);
        }
        catch (const Vtl::Exception& caught)
        {
            e.reset(new Vtl::Exception(caught));
        }
    });
    ASSERT_TRUE(e);
    ASSERT_EQ(e->backtrace.size(), 20u);
    EXPECT_EQ(e->backtrace[19], "vtlTestThrowDeep(int)");

    const std::vector<std::string> here = Vtl::getBacktrace(0);
    ASSERT_FALSE(here.empty());
    ASSERT_GT(here.size(), sanitizer_frames + 1);
    // At skip 0 the capturing function itself is listed.
    EXPECT_EQ(here[sanitizer_frames], "Vtl::getBacktrace[abi:cxx11](int)") << "demangled, ABI tag included";
    // A skip of 1 drops exactly the first entry, so the list starts with what was second before.
    EXPECT_EQ(Vtl::getBacktrace(1).front(), here[1]);
}

namespace
{
    // Local functions: the dynamic symbol table lists none of them, whatever the link exports.
    __attribute__((noinline, noipa)) std::vector<std::string> capture_in_a_local_function()
    {
        // The skip of 1 leaves getBacktrace itself out, so this function comes first in an
        // ordinary build.
        std::vector<std::string> frames = Vtl::getBacktrace(1);
        // An empty instruction after the call keeps it from becoming a jump, which would take this
        // function off the stack.
        asm volatile("" ::: "memory");
        return frames;
    }
}

static __attribute__((noinline, noipa)) std::vector<std::string> vtl_test_static_caller()
{
    std::vector<std::string> frames = capture_in_a_local_function();
    // Keeps this frame on the stack in the same way.
    asm volatile("" ::: "memory");
    return frames;
}

TEST(VtlException, StackTraceNamesStaticAndAnonymousNamespaceFunctions)
{
    const std::vector<std::string> frames = vtl_test_static_caller();
    // The highest index used below is sanitizer_frames + 2, so the list must be longer than that.
    ASSERT_GT(frames.size(), sanitizer_frames + 2);
    EXPECT_EQ(frames[sanitizer_frames], "(anonymous namespace)::capture_in_a_local_function()");
    EXPECT_EQ(frames[sanitizer_frames + 1], "vtl_test_static_caller()");
    // GoogleTest turns a TEST into a class named after the suite and the test, and runs its
    // TestBody method.
    EXPECT_EQ(frames[sanitizer_frames + 2],
              "VtlException_StackTraceNamesStaticAndAnonymousNamespaceFunctions_Test::TestBody()");
}

TEST(VtlException, ErrorTexts)
{
    EXPECT_EQ(Vtl::errnoText(ENOENT), "No such file or directory");
    EXPECT_EQ(Vtl::errnoText(EACCES), "Permission denied");
    // The text for an unknown number depends on the C library, so it only has to be there.
    EXPECT_FALSE(Vtl::errnoText(99999).empty());
    EXPECT_EQ(Vtl::windowsErrorText(5), "unknown error #5");
    // The largest 32-bit value must be printed unsigned and not as -1.
    EXPECT_EQ(Vtl::windowsErrorText(4294967295u), "unknown error #4294967295");
}

TEST(VtlException, LogLines)
{
    EXPECT_EQ(quietly([] { Vtl::log(3, "hello"); }), "P=3, M=hello\n");
    std::unique_ptr<Vtl::Exception> e;
    // Built in a capture of its own, so that the line logged by the constructor does not mix with
    // the output checked next.
    quietly([&] { e.reset(new Vtl::Exception("f", "", 0, "t")); });
    EXPECT_EQ(quietly([&] { Vtl::logException(5, *e); }), "P=5, M=" + e->to_string() + "\n");
    const std::string printed = quietly([&] { e->print(); });
    const std::string hyphens(30, '-');
    // print frames the description with two rows of 30 hyphens and writes no "P=" prefix, unlike
    // logException.
    EXPECT_EQ(printed, "\n" + hyphens + "\n\n" + e->to_string() + "\n" + hyphens + "\n\n");
}

TEST(VtlException, QualifiedFunctionNames)
{
    // Pairs of a compiler's full signature and the name expected from it. Return type, parameters,
    // trailing const and the template note must go. The hard ones have blanks or commas where a
    // simple cut would fail: the return type "std::map<int, std::vector<int> >" and the name
    // "operator bool".
    const struct
    {
        const char* pretty;
        const char* expected;
    } cases[] = {
        {"std::string Vtl::makeLabel(std::string&)", "Vtl::makeLabel"},
        {"virtual pqxx::result Vtl::PQDB::exec(const string&)", "Vtl::PQDB::exec"},
        {"void KV::Config::set(const char*, int) const", "KV::Config::set"},
        {"KV::DoorTab::DoorTab(KV::OrderComponent&)", "KV::DoorTab::DoorTab"},
        {"T KV::clamp(T, T) [with T = int]", "KV::clamp"},
        {"std::map<int, std::vector<int> > KV::load(int)", "KV::load"},
        {"bool KV::Money::operator==(const KV::Money&) const", "KV::Money::operator=="},
        {"KV::Widget::operator bool() const", "KV::Widget::operator bool"},
        {"int main(int, char**)", "main"},
        {"{anonymous}::helper()", "{anonymous}::helper"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::qualifiedFunctionName(c.pretty), c.expected) << c.pretty;
    // Checks the macro on a real signature, in which the compiler writes the unnamed namespace as
    // "{anonymous}".
    EXPECT_EQ(Widget().where(), "{anonymous}::Widget::where");
}
