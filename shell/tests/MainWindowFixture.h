#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "HistoryWnd.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLookAndFeel.h"
#include "Kelvane.h"
#include "MainWnd.h"
#include "ScratchDatabase.h"
#include "ShellTestSupport.h"

namespace KVShellTest
{
    /// What the main window expects of the program when it opens: settings of the test's own (no
    /// greeting), the program-wide connection to a scratch database holding the start row kv writes
    /// before its main window, and the program's look. `window` is the test's to open; it, the history
    /// window and the greeting bubbles are gone after the test.
    class MainWindowFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            scratch = std::make_unique<KVTest::ScratchDatabase>(true);
            settings = std::make_unique<ScopedSettings>();
            KV::config->set_bool(KV::key::ShowGreetingMessage, false);
            db = connect(scratch->name());
            db->exec("INSERT INTO kelvane.order_history (username, event, version, description) VALUES "
                     "('anna@office-2', 'running', '7.0.1-2382', 'starting KV v7.0.1-2382')", "");
            KV::database_access = db.get();
            KV::initialize_look_and_feel();
        }

        void TearDown() override
        {
            if (KV::history_wnd != nullptr)
                delete KV::history_wnd;
            window.reset();
            // Greeting bubbles outlive their window for a minute; kv deletes them at its shutdown.
            KV::delete_transient_windows();
            KV::database_access = nullptr;
            db.reset();
            settings.reset();
            scratch.reset();
        }

        std::unique_ptr<KVTest::ScratchDatabase> scratch;
        std::unique_ptr<ScopedSettings> settings;
        std::unique_ptr<KV::DatabaseAccess> db;
        std::unique_ptr<KV::MainWnd> window;
    };
}
