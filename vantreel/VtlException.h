#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include <pqxx/except>

namespace Vtl
{
    /// The one exception type of the programs' own code.
    ///
    /// Records where a failure was raised (function, file, line), what went wrong (a text and, for a
    /// failed statement, the SQL), the readable run-time type of the error, the C error number current
    /// at construction and a stack trace. Every construction through constructors 1 to 3 writes the
    /// full description once to standard output (`Vtl::log` at level 2). `needs_reporting` is set by
    /// those constructors and is cleared by whoever has shown the failure to the user, so that it is
    /// reported once however many catch blocks it passes through.
    ///
    /// Thrown by value, caught by reference; copies are deep and keep the frames and the flag.
    /// No operation throws on its own account.
    class Exception : public std::exception
    {
    public:
        /// Symbol names of the stack frames at construction, innermost first, at most 20.
        std::vector<std::string> backtrace;
        /// The failing SQL statement; empty when no statement is involved.
        std::string sql;
        /// Readable run-time type name of the error (of this object, or of the exception it wraps).
        std::string error_type;
        /// The error message, trimmed; returned by what().
        std::string text;
        /// True while nobody has reported the failure yet.
        bool needs_reporting = false;
        /// Name of the thread; left empty by every constructor.
        std::string thread_name;
        /// Function that raised it (see VTL_FUNCTION).
        std::string function;
        /// Source file path that raised it (__FILE__).
        std::string file;
        /// Source line; 0 when none is given.
        std::int32_t line = 0;
        /// errno at construction.
        std::int32_t previous_errno = 0;
        /// The Windows last-error code at construction; always 0 on Linux.
        std::uint32_t windows_error = 0;

        /// Everything empty, no frames, numbers 0, needs_reporting false. Prints nothing.
        Exception();
        /// The ordinary one: error type is the readable name of Vtl::Exception. The SQL is stored on
        /// one line (tabs and line breaks become blanks, blank runs shrink to one, ends trimmed).
        Exception(const std::string& function, const std::string& file, int line, const std::string& text,
                  const std::string& sql = "");
        /// Wraps a standard exception: its dynamic type name and what().
        Exception(const std::string& function, const std::string& file, int line, const std::exception& e);
        /// Wraps a libpqxx exception: its dynamic type name and base().what(); for a pqxx::sql_error
        /// the SQL is the failing query with tabs turned into blanks and blank runs shrunk (line breaks
        /// kept, nothing trimmed).
        Exception(const std::string& function, const std::string& file, int line, const pqxx::pqxx_exception& e);
        /// Lets a concrete libpqxx exception (pqxx::sql_error and the others derive from both
        /// pqxx::pqxx_exception and std::exception) pick the libpqxx constructor without a cast.
        template <typename E,
                  typename std::enable_if<std::is_base_of<pqxx::pqxx_exception, E>::value
                                              && std::is_base_of<std::exception, E>::value,
                                          int>::type = 0>
        Exception(const std::string& function, const std::string& file, int line, const E& e)
            : Exception(function, file, line, static_cast<const pqxx::pqxx_exception&>(e))
        {
        }

        Exception(const Exception& other);
        Exception& operator=(const Exception& other);
        ~Exception() override;

        /// The `text` member's characters.
        const char* what() const noexcept override;
        /// The full multi-line description (each line ended by "\n").
        virtual std::string to_string() const;
        /// Same as to_string(); what the log writers call.
        virtual std::string describe() const;
        /// Writes the description framed by lines of 30 hyphens to standard output.
        virtual void print() const;

    protected:
        /// The common body of constructors 1 to 3.
        virtual void initialize(const std::string& function, const std::string& file, int line,
                                const std::string& error_type, const std::string& text, const std::string& sql);
    };

    /// Symbol names of at most 20 return addresses of the calling thread, after leaving out the
    /// innermost `frames_to_skip` frames; this function's own frame is the first of them, so
    /// getBacktrace(1) starts with its caller. Names are demangled; static and anonymous-namespace
    /// functions are named from the program file's own symbol table; a frame that no symbol names (a
    /// stripped program, generated code) reads "unknown". Captures of several threads are serialised.
    std::vector<std::string> getBacktrace(int frames_to_skip);

    /// The names of the first 20 of `count` return addresses captured elsewhere (by ::backtrace in a
    /// signal handler, say, whose frames belong to another thread than the one naming them), read as
    /// getBacktrace reads its own: demangled, "unknown" for a frame without a symbol.
    std::vector<std::string> symbolNames(void* const* addresses, int count);

    /// The C library's message for an errno value (trimmed), or "unknown error #<n>".
    std::string errnoText(int number);

    /// There is no Windows error on Linux: always "unknown error #" followed by the code in unsigned
    /// decimal. Kept so that descriptions and callers read the same on every platform.
    std::string windowsErrorText(std::uint32_t code);

    /// Passes exception.to_string() to Vtl::log(level, ...).
    void logException(int level, const Exception& exception);

    /// Writes "P=<level>, M=<text>\n" to standard output; the library's only output channel.
    void log(int level, const std::string& text);

    /// Readable (demangled) name of a type from its typeid name, e.g. "pqxx::sql_error".
    std::string readableTypeName(const char* typeid_name);

    /// The qualified function name ("KV::Config::get_bool") out of a GCC __PRETTY_FUNCTION__ text:
    /// return type, parameter list, qualifiers and template arguments list "[with ...]" dropped.
    std::string qualifiedFunctionName(const char* pretty_function);
}

/// The raising function's qualified name, for the function argument of Vtl::Exception.
#define VTL_FUNCTION (::Vtl::qualifiedFunctionName(__PRETTY_FUNCTION__))
/// Function, file and line of the current place: `throw Vtl::Exception(VTL_HERE, "text");`
#define VTL_HERE VTL_FUNCTION, __FILE__, __LINE__
