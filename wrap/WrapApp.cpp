/*
 * Starts the launcher as a JUCE application and ties the status window's lifetime to the
 * application's. Startup passes the command line to the window, whose own thread does the rest and
 * finally asks the application to quit. A failure while the window is built is turned into one
 * exception type, logged, shown and thrown on.
 */
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVLogging.h"
#include "VtlException.h"
#include "WrapWnd.h"

namespace KVWrap
{
    /// The launcher program: a hidden window whose thread runs the order entry or the administration
    /// program and shows itself only when that ends abnormally.
    class App : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "KVWrap"; }
        const juce::String getApplicationVersion() override { return "0.0.1"; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise(const juce::String&) override
        {
            try
            {
                // Destroys an earlier window before the next is built; the assignment alone would
                // build the new one first.
                wnd.reset();
                wnd = std::make_unique<Wnd>(getCommandLineParameterArray());
            }
            catch (const pqxx::pqxx_exception& e)
            {
                report_and_throw(Vtl::Exception(VTL_HERE, e));
            }
            catch (const Vtl::Exception& e)
            {
                report_and_throw(e);
            }
            catch (const std::exception& e)
            {
                report_and_throw(Vtl::Exception(VTL_HERE, e));
            }
            catch (...)
            {
                report_and_throw(Vtl::Exception(VTL_HERE, "unknown exception"));
            }
        }

        // Destroying the window joins its launcher thread, so this returns after that thread has
        // ended.
        void shutdown() override { wnd.reset(); }

    private:
        [[noreturn]] static void report_and_throw(Vtl::Exception e)
        {
            KV::log_and_show_exception(&e, __FILE__, __LINE__);
            // The user has seen the error by now; the flag travels with the thrown copy.
            e.needs_reporting = false;
            throw e;
        }

        std::unique_ptr<Wnd> wnd;
    };
}

START_JUCE_APPLICATION(KVWrap::App)
