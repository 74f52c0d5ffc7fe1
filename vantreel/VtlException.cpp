#include "VtlException.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <typeinfo>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include "VtlElfSymbols.h"
#include "VtlText.h"

namespace
{
    // Who the advice sentence of every description tells the user to contact.
    const char* const support_contact = "the Kelvane administrator (support@kelvane.example)";

    constexpr int max_frames = 20;

    // backtrace() and dladdr() are not documented as safe for concurrent use; failures are rare,
    // so one lock costs nothing.
    std::mutex capture_mutex;
    // Keeps the lines of concurrent writers apart.
    std::mutex output_mutex;

    std::string demangle(const char* name)
    {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         std::free);
        return (status == 0 && readable) ? std::string(readable.get()) : std::string(name);
    }

    // Tabs become blanks and runs of blanks shrink to one; line breaks and the ends stay.
    std::string collapseBlanks(const std::string& text)
    {
        std::string result;
        result.reserve(text.size());
        for (char c : text)
        {
            if (c == '\t')
                c = ' ';
            if (c == ' ' && !result.empty() && result.back() == ' ')
                continue;
            result += c;
        }
        return result;
    }

    // Drops everything before the third separator (the first character never counts as one).
    std::string shortenPath(const std::string& path)
    {
        int separators = 0;
        for (std::size_t i = 1; i < path.size(); ++i)
        {
            if ((path[i] == '/' || path[i] == '\\') && ++separators == 3)
                return path.substr(i);
        }
        return path;
    }
}

Vtl::Exception::Exception() = default;

// Each constructor reads errno before anything else runs; naming the error type may call the allocator.
Vtl::Exception::Exception(const std::string& function, const std::string& file, int line, const std::string& text,
                          const std::string& sql)
{
    const int saved_errno = errno;
    const std::string type = readableTypeName(typeid(Exception).name());
    errno = saved_errno;
    initialize(function, file, line, type, text, sql);
}

Vtl::Exception::Exception(const std::string& function, const std::string& file, int line, const std::exception& e)
{
    const int saved_errno = errno;
    const std::string type = readableTypeName(typeid(e).name());
    errno = saved_errno;
    initialize(function, file, line, type, e.what(), "");
}

Vtl::Exception::Exception(const std::string& function, const std::string& file, int line,
                          const pqxx::pqxx_exception& e)
{
    const int saved_errno = errno;
    const std::string type = readableTypeName(typeid(e).name());
    errno = saved_errno;
    initialize(function, file, line, type, e.base().what(), "");
    if (const auto* sql_error = dynamic_cast<const pqxx::sql_error*>(&e.base()))
        sql = collapseBlanks(sql_error->query());
}

Vtl::Exception::Exception(const Exception& other) = default;
Vtl::Exception& Vtl::Exception::operator=(const Exception& other) = default;
Vtl::Exception::~Exception() = default;

const char* Vtl::Exception::what() const noexcept { return text.c_str(); }

// Not inlined into the constructors: the capture leaves out exactly this frame and getBacktrace's.
__attribute__((noinline)) void Vtl::Exception::initialize(const std::string& function, const std::string& file,
                                                          int line, const std::string& error_type,
                                                          const std::string& text, const std::string& sql)
{
    previous_errno = errno;
    windows_error = 0;
    backtrace = getBacktrace(2);
    this->sql = cleanWhitespace(sql);
    this->error_type = error_type;
    this->text = trimmed(text);
    needs_reporting = true;
    this->function = function;
    this->file = file;
    this->line = line;
    thread_name.clear();
    logException(2, *this);
}

std::string Vtl::Exception::to_string() const
{
    std::string d;
    d += sql.empty() ? "An error occurred.\n" : "A SQL error occurred.\n";
    d += std::string("Please try again, or contact ") + support_contact + " for assistance.\n";
    d += "\n";

    d += "The error type is:  " + error_type;
    const std::string own_type = readableTypeName(typeid(*this).name());
    if (own_type != error_type)
        d += " [" + own_type + "]";
    d += "\n";

    const std::string message = trimmed(text);
    d += "The error text is:  ";
    if (message.find('\n') != std::string::npos)
        d += "\n";
    d += message + "\n";

    if (previous_errno != 0)
        d += "Previous errno:     " + std::to_string(previous_errno) + " [" + errnoText(previous_errno) + "]\n";
    if (windows_error != 0)
        d += "Other error:        " + std::to_string(windows_error) + " [" + windowsErrorText(windows_error) + "]\n";
    if (!sql.empty())
        d += "\nThe SQL query that generated the error is:\n" + sql + "\n\n";
    if (!thread_name.empty())
        d += "Thread name:        " + thread_name + "\n";
    if (!file.empty())
    {
        d += "Source file name:   " + shortenPath(file);
        if (line > 0)
            d += ", #" + std::to_string(line);
        d += "\n";
    }
    if (!function.empty())
        d += "Function name:      " + function + "\n";

    const std::vector<std::string> frames = backtrace.empty() ? getBacktrace(2) : backtrace;
    if (!frames.empty())
    {
        d += "\nThe backtrace is:\n";
        for (const std::string& frame : frames)
            d += "    " + frame + "\n";
    }
    return d;
}

std::string Vtl::Exception::describe() const { return to_string(); }

void Vtl::Exception::print() const
{
    const std::string hyphens(30, '-');
    const std::string block = "\n" + hyphens + "\n\n" + to_string() + "\n" + hyphens + "\n\n";
    std::lock_guard<std::mutex> lock(output_mutex);
    std::cout << block << std::flush;
}

__attribute__((noinline)) std::vector<std::string> Vtl::getBacktrace(int frames_to_skip)
{
    if (frames_to_skip < 0)
        frames_to_skip = 0;
    std::vector<void*> addresses(static_cast<std::size_t>(max_frames + frames_to_skip));
    int captured = 0;
    {
        std::lock_guard<std::mutex> lock(capture_mutex);
        // backtrace() lists this function's own frame first; it counts as one of the skipped frames.
        captured = ::backtrace(addresses.data(), static_cast<int>(addresses.size()));
    }
    if (captured <= frames_to_skip)
        return {};
    return symbolNames(addresses.data() + frames_to_skip, captured - frames_to_skip);
}

namespace
{
    /// The file of the program itself: the name the loader reports for it is the one it was started
    /// by, which may be relative to a folder the program has left since.
    std::string objectFile(const Dl_info& info)
    {
        static const void* const program_base = [] {
            Dl_info own{};
            return dladdr(reinterpret_cast<void*>(&Vtl::symbolNames), &own) != 0 ? own.dli_fbase : nullptr;
        }();
        if (info.dli_fbase == program_base)
            return "/proc/self/exe";
        return info.dli_fname != nullptr ? info.dli_fname : "";
    }

    /// The demangled name of the function holding `address`: the dynamic symbol the loader knows, or
    /// else the file's full symbol table, which also names static and anonymous-namespace functions.
    std::string functionName(std::uintptr_t address)
    {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(address), &info) == 0)
            return "unknown";
        if (info.dli_sname != nullptr)
            return demangle(info.dli_sname);
        std::string name =
            Vtl::elfFunctionName(objectFile(info), reinterpret_cast<std::uintptr_t>(info.dli_fbase), address);
        if (name.empty())
            return "unknown";
        // The compiler's split-off parts of a function ("f.cold", "f.part.0") read as the function.
        const std::size_t suffix = name.find('.');
        if (suffix != std::string::npos && suffix > 0)
            name.erase(suffix);
        return demangle(name.c_str());
    }
}

std::vector<std::string> Vtl::symbolNames(void* const* addresses, int count)
{
    std::lock_guard<std::mutex> lock(capture_mutex);
    std::vector<std::string> frames;
    for (int i = 0; i < count && static_cast<int>(frames.size()) < max_frames; ++i)
    {
        // A return address points behind the call, which may already be the next function.
        const auto address = reinterpret_cast<std::uintptr_t>(addresses[i]);
        frames.push_back(address != 0 ? functionName(address - 1) : "unknown");
    }
    return frames;
}

std::string Vtl::errnoText(int number)
{
    char buffer[1001] = {};
    // The GNU strerror_r returns its text, which need not be in the buffer.
    const char* message = strerror_r(number, buffer, sizeof buffer - 1);
    std::string text = message != nullptr ? std::string(message).substr(0, 1000) : std::string();
    trim(text);
    return text.empty() ? "unknown error #" + std::to_string(number) : text;
}

std::string Vtl::windowsErrorText(std::uint32_t code) { return "unknown error #" + std::to_string(code); }

void Vtl::logException(int level, const Exception& exception) { log(level, exception.to_string()); }

void Vtl::log(int level, const std::string& text)
{
    const std::string line = "P=" + std::to_string(level) + ", M=" + text + "\n";
    std::lock_guard<std::mutex> lock(output_mutex);
    std::cout << line << std::flush;
}

std::string Vtl::readableTypeName(const char* typeid_name) { return demangle(typeid_name); }

std::string Vtl::qualifiedFunctionName(const char* pretty_function)
{
    std::string name = pretty_function != nullptr ? pretty_function : "";
    // "T f(T) [with T = int]": the template arguments list goes first.
    const std::size_t with = name.find(" [with ");
    if (with != std::string::npos)
        name.erase(with);
    // The parameter list: the bracket pair that closes the text, after any qualifiers.
    std::size_t close = name.rfind(')');
    if (close != std::string::npos && name.find_first_not_of(" constvlaiehrxp&", close + 1) == std::string::npos)
    {
        int depth = 0;
        for (std::size_t i = close + 1; i-- > 0;)
        {
            if (name[i] == ')')
                ++depth;
            else if (name[i] == '(' && --depth == 0)
            {
                name.erase(i);
                break;
            }
        }
    }
    // The return type: everything up to the last blank outside brackets.
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 0;)
    {
        const char c = name[i];
        if (c == '>' || c == ')' || c == ']')
            ++depth;
        else if (c == '<' || c == '(' || c == '[')
            --depth;
        else if (c == ' ' && depth == 0)
        {
            // "operator new", "operator<<" and conversion operators keep their keyword.
            if (name.compare(i + 1, 8, "operator") != 0 && i >= 8 && name.compare(i - 8, 8, "operator") == 0)
                continue;
            name.erase(0, i + 1);
            break;
        }
    }
    return name;
}
