#include "PagePrinting.h"

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDownload.h"
#include "KVLogging.h"

namespace
{
    std::string joined(const std::vector<std::string>& arguments)
    {
        std::string text;
        for (const auto& argument : arguments)
            text += (text.empty() ? "\"" : " \"") + argument + "\"";
        return text;
    }

    int logged_run(const KV::CommandRunner& run, const std::vector<std::string>& arguments, const std::string& file)
    {
        const int status = run(arguments);
        KV_LOG_TRACE << "printing " << file << ": " << joined(arguments) << " resulted in rc=" << status;
        return status;
    }
}

std::vector<std::string> KV::default_render_command()
{
    return {"weasyprint", "--quiet", "{html}", "{pdf}"};
}

std::vector<std::string> KV::default_spool_command()
{
    return {"lp", "{printer}", "--", "{pdf}"};
}

std::string KV::format_argument_vector(const std::vector<std::string>& arguments)
{
    juce::Array<juce::var> array;
    for (const auto& argument : arguments)
        array.add(juce::String::fromUTF8(argument.c_str()));
    return juce::JSON::toString(juce::var(array), true).toStdString();
}

std::vector<std::string> KV::parse_argument_vector(const std::string& text)
{
    juce::var parsed;
    if (juce::JSON::parse(juce::String::fromUTF8(text.c_str()), parsed).failed() || !parsed.isArray())
        return {};
    std::vector<std::string> arguments;
    for (const auto& item : *parsed.getArray())
    {
        if (!item.isString())
            return {};
        arguments.push_back(item.toString().toStdString());
    }
    return arguments;
}

KV::PrintSettings KV::read_print_settings()
{
    PrintSettings settings;
    settings.method = "open";
    if (config != nullptr)
    {
        settings.method = config->get_string(key::PrintMethod, "").toStdString();
        settings.printer = config->get_string(key::Printer, "").toStdString();
        settings.render = parse_argument_vector(config->get_string(key::PrintRenderCommand, "").toStdString());
        settings.spool = parse_argument_vector(config->get_string(key::PrintSpoolCommand, "").toStdString());
    }
    if (settings.render.empty())
        settings.render = default_render_command();
    if (settings.spool.empty())
        settings.spool = default_spool_command();
    return settings;
}

std::vector<std::string> KV::expand_print_command(const std::vector<std::string>& command, const std::string& html,
                                                  const std::string& pdf, const std::string& printer)
{
    std::vector<std::string> arguments;
    for (const auto& argument : command)
    {
        if (argument == "{html}")
            arguments.push_back(html);
        else if (argument == "{pdf}")
            arguments.push_back(pdf);
        else if (argument == "{printer}")
        {
            if (!printer.empty())
            {
                arguments.push_back("-d");
                arguments.push_back(printer);
            }
        }
        else
            arguments.push_back(argument);
    }
    return arguments;
}

int KV::run_and_wait(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return 127;
    ChildProcess child;
    const int error = child.start_searching_path(arguments.front(),
                                                 std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (error != 0)
    {
        KV_LOG_WARNING << "cannot run " << arguments.front() << ": " << get_error_text(error);
        return 127;
    }
    return child.wait();
}

int KV::print_page_file(const std::string& file, const PrintSettings& settings, const CommandRunner& run)
{
    if (settings.method == "open" && logged_run(run, {"xdg-open", file}, file) == 0)
        return 0;

    int status = 0;
    try
    {
        const PrivateTempFile pdf(".pdf");
        status = logged_run(run, expand_print_command(settings.render, file, pdf.path(), settings.printer), file);
        if (status == 0)
            status = logged_run(run, expand_print_command(settings.spool, file, pdf.path(), settings.printer), file);
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << "printing " << file << ": no temporary PDF file: " << e.what();
        status = 127;
    }
    if (status != 0)
        logged_run(run, {"xdg-open", file}, file);
    return status;
}
