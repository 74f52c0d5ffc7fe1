// The floor kv's start-up is measured against: the least a program on the same framework must do to
// reach the same point. It connects to the database with SSL, runs the SELECT statements of the
// start-up's cache load (reading their rows, building nothing), opens one window and then writes
// "main window shown" to the file named by its one argument, as kv writes it to its log (with time-stamped
// lines for its steps before it).
// kv_startup_bench starts it with the server's settings in PGTMP_HOST, PGTMP_PORT, PGTMP_USER and
// PGTMP_PASSWORD.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "CacheLoadStatements.h"

namespace
{
    std::string env(const char* name)
    {
        const char* value = std::getenv(name);
        return value == nullptr ? std::string() : std::string(value);
    }

    /// One line of the marker file, with a time stamp as kv's log writes it (UTC, microseconds).
    void mark(const juce::String& marker, const char* text)
    {
        const auto now = std::chrono::system_clock::now();
        const auto seconds = std::chrono::system_clock::to_time_t(now);
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
        std::tm tm{};
        ::gmtime_r(&seconds, &tm);
        char stamp[40];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::ofstream(marker.unquoted().toStdString(), std::ios::app)
            << stamp << "." << std::setw(6) << std::setfill('0') << micros << "  " << text << "\n";
    }

    std::size_t run_cache_load_statements(pqxx::connection& connection)
    {
        pqxx::nontransaction tx(connection);
        std::size_t rows = 0;
        for (const char* sql : KVBench::section_statements)
        {
            const auto result = tx.exec(sql);
            rows += result.size();
            if (sql == KVBench::section_statements[0])
                for (const auto& row : result)
                    if (!row["restrict_rails_and_stiles"].is_null())
                        rows += tx.exec(KVBench::restriction_statement + std::string(row["id"].c_str())).size();
        }
        return rows;
    }

    class FloorWindow : public juce::DocumentWindow
    {
    public:
        FloorWindow() : DocumentWindow("Start-up floor", juce::Colours::lightgrey, allButtons)
        {
            setUsingNativeTitleBar(true);
            setResizable(true, true);
            centreWithSize(1000, 600);
            setVisible(true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::quit(); }
    };

    class StartupFloor : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "kv_startup_floor"; }
        const juce::String getApplicationVersion() override { return "1"; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise(const juce::String& marker) override
        {
            mark(marker, "framework started");
            try
            {
                pqxx::connection connection("host=" + env("PGTMP_HOST") + " port=" + env("PGTMP_PORT") + " user="
                                            + env("PGTMP_USER") + " password=" + env("PGTMP_PASSWORD")
                                            + " dbname=ostravik "
                                            + (env("PGTMP_SSLROOTCERT").empty()
                                                   ? std::string("sslmode=require")
                                                   : "sslmode=verify-full sslrootcert=" + env("PGTMP_SSLROOTCERT")));
                mark(marker, "connected");
                run_cache_load_statements(connection);
                mark(marker, "statements read");
            }
            catch (const std::exception& e)
            {
                std::fprintf(stderr, "kv_startup_floor: %s\n", e.what());
                setApplicationReturnValue(1);
                quit();
                return;
            }
            window = std::make_unique<FloorWindow>();
            mark(marker, "main window shown");
        }

        void shutdown() override { window.reset(); }

    private:
        std::unique_ptr<FloorWindow> window;
    };
}

START_JUCE_APPLICATION(StartupFloor)
